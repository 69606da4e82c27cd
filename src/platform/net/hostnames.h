// Where reverse lookups are answered: an optional source for the addresses of a simulated (or otherwise
// private) network, then the system's resolver for every other address. Only portable code lives here.
#pragma once

#include "platform/win/types.h"

#include <memory>
#include <string>

namespace pondwick::net {

class HostNameSource {
public:
    HostNameSource() = default;
    HostNameSource(const HostNameSource&) = delete;
    HostNameSource& operator=(const HostNameSource&) = delete;
    virtual ~HostNameSource() = default;

    // Returns false when the address is not one of the source's own, so that the system's resolver answers
    // it. Returns true when it is: `name` then holds its host name, or stays empty when it has none. Called
    // on many threads at once. May block.
    virtual bool LookUp(const BYTE (&address)[4], std::string* name) = 0;
};

// The platform's own source, used until SetHostNameSource replaces it: the chosen machine's wireless
// service, which names the hosted network's clients while it runs.
std::shared_ptr<HostNameSource> DefaultHostNameSource();

// Process-wide; safe to call while lookups run (they finish with the source they started with). Null
// leaves every address to the system's resolver.
void SetHostNameSource(std::shared_ptr<HostNameSource> source);

// The system's resolver alone: the host name of the address, or an empty text. Blocks while a name server
// answers.
std::string SystemReverseLookup(const BYTE (&address)[4]);

} // namespace pondwick::net
