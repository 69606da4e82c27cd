/*
 * Answers one text request from a client with a reply string that starts with OK or FAIL and an
 * error code. HandleRequest splits the request into words and answers PING at once. While the
 * hotspot is active, it refuses callers that the owner does not allow. Otherwise it offers the
 * words in turn to the hosted network, the device requests and the commands handled here, and the
 * first handler that answers gives the reply. Commands only a simulated machine understands get
 * not supported instead of a bad request.
 */
#include "hostd/Requests.h"

#include "hostd/Doctor.h"
#include "hostd/Interfaces.h"
#include "hostd/Neighbours.h"
#include "hostd/Process.h"
#include "hostd/RuntimeFiles.h"
#include "platform/win/errors.h"
#include "platform/wlansvc/wlanapi.h"
#include "service/Text.h"

#include <ctime>

namespace pondwick::hostd {

namespace {

// Used for unknown commands, wrong argument counts and invalid arguments alike.
const std::string kBadRequest = "FAIL " + std::to_string(ERROR_INVALID_PARAMETER);

// What only the simulated machine can do: a real radio has no world to steer.
bool IsSimOnly(const std::string& command) {
    // These names match no handler below; they are listed only to answer not supported instead of
    // a bad request.
    for (const char* name : {"JOIN", "LEAVE", "RADIO", "FAULT", "CLEAR_FAULT", "RAW", "RESET", "ARP_DELAY",
                             "SHUTDOWN", "TRAFFIC"}) {
        if (command == name) {
            return true;
        }
    }
    return false;
}

// Starts with the interface's IPv4 address when it has one, then gives one line per station
// neighbour: ip, MAC, and static or dynamic. An empty table still answers OK.
std::string ArpReply(const Config& config, const HostedNetwork& network) {
    std::string reply = "OK\n";
    const std::string address = InterfaceIpv4(network.Interface());
    if (!address.empty()) {
        reply += "interface=" + address + "\n";
    }
    // The program flushes the table for every new device; the leases keep the quiet ones listed.
    for (const Neighbour& entry :
         StationNeighbours(ReadArpTable(network.Interface()), ReadFile(LeasePath(config)), network.Peers(),
                           std::time(nullptr))) {
        reply +=
            entry.ip + " " + service::FormatMac(entry.mac) + (entry.permanent ? " static\n" : " dynamic\n");
    }
    return reply;
}

// The hotspot counts as active only when QUERY_STATUS answers with OK, the numeric active state
// and a space; the trailing space keeps a longer number with the same leading digits from
// matching. No answer counts as inactive.
bool Active(HostedNetwork& network) {
    const auto status = network.Handle({"QUERY_STATUS"});
    return status && status->rfind("OK " + std::to_string(wlan_hosted_network_active) + " ", 0) == 0;
}

// Sharing the hotspot's connection is all the window does with the private side; any other interface there
// would have root serve DHCP and DNS on a network of someone else's (the office's LAN, a VPN).
std::string Share(const HostedNetwork& network, Sharing& sharing, const std::string& guid,
                  const std::string& side) {
    // The public side passes straight through. A private GUID must resolve to the hotspot's own
    // interface: an unknown GUID gives not found, and another interface gives a bad request.
    if (side == "private") {
        const std::string name = InterfaceForGuid(guid);
        if (name.empty()) {
            return "FAIL " + std::to_string(ERROR_NOT_FOUND);
        }
        if (name != network.Interface()) {
            return kBadRequest;
        }
    }
    return sharing.Share(guid, side);
}

} // namespace

std::string HandleRequest(const Config& config, HostedNetwork& network, Sharing& sharing, Devices& devices,
                          HotspotOwner& owner, uid_t caller, std::string_view request) {
    const std::vector<std::string> w = service::SplitWords(request);
    if (w.empty()) {
        return kBadRequest;
    }
    const std::string& command = w[0];
    const std::size_t args = w.size() - 1;
    if (command == "PING" && args == 0) {
        return "PONG";
    }
    // The permission check comes first, so the QUERY_STATUS round trip in Active is made only for
    // callers not already allowed.
    if (!owner.MayMakeWhileActive(caller, w) && Active(network)) {
        return "FAIL " + std::to_string(ERROR_ACCESS_DENIED);
    }
    // The hosted network gets the first look at every request, and only a START answered with
    // exactly OK passes the caller to owner.Started.
    if (auto reply = network.Handle(w)) {
        if (command == "START" && *reply == "OK") {
            owner.Started(caller);
        }
        return *reply;
    }
    if (auto reply = service::HandleDeviceRequest(devices, w)) {
        return *reply;
    }
    if (command == "SHARING_INSTALLED" && args == 0) {
        return sharing.Installed();
    }
    if (command == "CONNECTIONS" && args == 0) {
        return sharing.Connections();
    }
    if (command == "CONNECTION" && args == 1) {
        return sharing.Connection(w[1]);
    }
    if (command == "SHARE" && args == 2) {
        return Share(network, sharing, w[1], w[2]);
    }
    if (command == "ARP" && args == 0) {
        return ArpReply(config, network);
    }
    if (command == "ARP_FLUSH" && args == 0) {
        const std::string ip = FindProgram(config.ip, "ip");
        // A missing interface answers not found, even when no ip program was found. A missing
        // program or a non-zero exit answers an internal error.
        if (network.Interface().empty() || !InterfaceExists(network.Interface())) {
            return "FAIL " + std::to_string(ERROR_NOT_FOUND);
        }
        return !ip.empty() && Run({ip, "-4", "neigh", "flush", "dev", network.Interface()}) == 0
                   ? "OK"
                   : "FAIL " + std::to_string(ERROR_INTERNAL_ERROR);
    }
    if (command == "DIAGNOSE" && args == 0) {
        return wlansvc::protocol::FormatDiagnosisReply(Diagnose(config, network.Interface()));
    }
    if (command == "RESOLVE" && args == 1) {
        // The argument must be IPv4 before the lease file is read. A lease without that address
        // answers not found.
        if (!service::IsIpv4(w[1])) {
            return kBadRequest;
        }
        const auto name = LeaseHostName(ReadFile(LeasePath(config)), w[1]);
        return name ? "OK " + *name : "FAIL " + std::to_string(ERROR_NOT_FOUND);
    }
    if (IsSimOnly(command)) {
        return "FAIL " + std::to_string(ERROR_NOT_SUPPORTED);
    }
    return kBadRequest;
}

} // namespace pondwick::hostd
