// The hotspot's interface in the program's log. Only POSIX code lives here.
#include "platform/machine/posix/hotspot_interface.h"

#include "platform/os/debug.h"
#include "platform/win/errors.h"
#include "platform/wlansvc/protocol/Requester.h"

#include <sstream>

namespace pondwick::machine {

// Reads the reply line by line. Only a reply whose first line is exactly "OK" is looked at, and
// the first line starting with "interface=" decides the sentence, so any later ones are ignored.
std::string HotspotInterfaceSentence(const std::string& statusReply) {
    std::istringstream lines(statusReply);
    std::string line;
    if (!std::getline(lines, line) || line != "OK") {
        return {};
    }
    constexpr std::string_view kField = "interface=";
    while (std::getline(lines, line)) {
        if (!line.starts_with(kField)) {
            continue;
        }
        const std::string name = line.substr(kField.size());
        // An empty value gives no sentence. For example, "OK\ninterface=wlan0" gives
        // "pondwick-hostd runs the hotspot on wlan0; …".
        if (name.empty()) {
            return {};
        }
        // The service writes "-" while it has none: it takes the first wireless interface that appears.
        if (name == "-") {
            return "pondwick-hostd has found no wireless interface for the hotspot; it takes the first one "
                   "that appears, or the one named by interface= in its config file";
        }
        return "pondwick-hostd runs the hotspot on " + name +
               "; interface= in its config file chooses another";
    }
    return {};
}

void SayHotspotInterface(const std::shared_ptr<wlansvc::protocol::ServiceEndpoint>& endpoint) {
    wlansvc::protocol::Requester requester(endpoint);
    std::string reply;
    // A failed request leaves the log untouched, and its error is not passed on.
    if (requester.Call("STATUS", &reply) != ERROR_SUCCESS) {
        return;
    }
    // Nothing is written for an empty sentence; a written one ends with a newline.
    if (const std::string sentence = HotspotInterfaceSentence(reply); !sentence.empty()) {
        OutputDebugStringA((sentence + "\n").c_str());
    }
}

} // namespace pondwick::machine
