// Which of the computer's interfaces the service runs the hotspot on, said in the program's log: the window
// has no control of its own for it, and with several wireless adapters a person must know which one went up.
// Only POSIX declarations live here.
#pragma once

#include "platform/wlansvc/protocol/Endpoint.h"

#include <memory>
#include <string>

namespace pondwick::machine {

// The log's sentence for pondwick-hostd's STATUS reply: the interface it chose, or that it found none, each
// with where to choose another. Empty when the reply names no interface (it failed, or came from a service
// that chooses none).
std::string HotspotInterfaceSentence(const std::string& statusReply);

// Asks the service at `endpoint` for its status and writes that sentence to the debug output, if any. Blocks
// for one request.
void SayHotspotInterface(const std::shared_ptr<wlansvc::protocol::ServiceEndpoint>& endpoint);

} // namespace pondwick::machine
