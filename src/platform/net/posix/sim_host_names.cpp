// The simulated wireless service as the first source of host names: it names the simulated clients. Only
// code for the POSIX simulated environment lives here.
#include "platform/net/hostnames.h"
#include "sim/wlan/SimClient.h"

#include <cstdio>

namespace pondwick::net {
namespace {

// The service answers only while it runs; a lookup never starts it. One connection a lookup keeps the
// resolver threads apart.
class SimulatedServiceNames final : public HostNameSource {
public:
    bool LookUp(const BYTE (&address)[4], std::string* name) override {
        const std::string path = sim::ServiceSocketPath();
        sim::SimClient client;
        if (path.empty() || client.Connect(path) != 0) {
            return false;
        }
        char request[32];
        std::snprintf(request, sizeof request, "RESOLVE %u.%u.%u.%u", address[0], address[1], address[2],
                      address[3]);
        std::string reply;
        // Blocks until the reply or the client's timeout; anything but a name leaves the address to the
        // system's resolver.
        if (client.Request(request, reply) != 0 || reply.rfind("OK ", 0) != 0 || reply.size() <= 3) {
            return false;
        }
        *name = reply.substr(3);
        return true;
    }
};

} // namespace

std::shared_ptr<HostNameSource> DefaultHostNameSource() {
    return std::make_shared<SimulatedServiceNames>();
}

} // namespace pondwick::net
