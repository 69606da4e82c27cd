// The doctor's judgements: each takes what was read from the computer and says ok, problem or cannot tell,
// with the facts and one sentence a person can act on. Nothing here reads the computer (Doctor.cpp does).
#pragma once

#include "hostd/Nl80211Socket.h"
#include "hostd/Subnet.h"
#include "platform/wlansvc/protocol/Diagnosis.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pondwick::hostd {

using wlansvc::protocol::CheckState;
using wlansvc::protocol::DiagnosisCheck;

// The interface the hotspot would use. `configured` is interface= of the settings (empty: the first wireless
// one, which is then `interface`, empty when there is none).
DiagnosisCheck CheckInterface(const std::string& configured, const std::string& interface, bool exists);

// The radio behind the interface, from nl80211 (nullopt: the kernel has none): whether it can be an access
// point ("ap_mode"), whether a station on the same radio lets it ("station_ap"), and whether the configured
// channel may start a network here ("channel").
std::vector<DiagnosisCheck> CheckRadio(const std::optional<RadioSnapshot>& snapshot,
                                       const std::string& interface, unsigned channel);

struct RadioSwitch {
    std::string name; // phy0, or the platform's name for it
    bool soft = false;
    bool hard = false;
};
DiagnosisCheck CheckRfkill(const std::vector<RadioSwitch>& switches);

// `managed`: nullopt when NetworkManager is not installed or does not run.
DiagnosisCheck CheckNetworkManager(const std::string& interface, std::optional<bool> managed);

// `key` is the settings' key for the program's path, `path` what was found (empty: nothing).
DiagnosisCheck CheckProgram(const std::string& key, const std::string& package, const std::string& configured,
                            const std::string& path);

// A UDP socket of /proc/net/udp, with the program that holds it when known.
struct UdpHolder {
    std::uint32_t address = 0; // host byte order; 0 for all addresses
    std::uint16_t port = 0;
    unsigned long inode = 0;
    std::string program; // its name, empty when unknown
    int pid = 0;
    bool ours = false; // the service's own dnsmasq
};
std::vector<UdpHolder> ParseProcNetUdp(const std::string& text);
// `hotspotAddress`: the hotspot interface's IPv4 address (0 when it has none yet).
DiagnosisCheck CheckPort(const std::string& id, std::uint16_t port, const std::string& what,
                         const std::vector<UdpHolder>& holders, std::uint32_t hotspotAddress);

// The default route, from /proc/net/route: it must leave through another interface than the hotspot's.
DiagnosisCheck CheckUpstream(const std::string& procNetRoute, const std::string& interface);
// The hotspot's subnet against the networks the computer reaches elsewhere. `hotspotAddresses` are the
// interface's own "a.b.c.d/n" (empty before sharing gives it one).
DiagnosisCheck CheckSubnet(const std::string& interface, const std::vector<std::string>& hotspotAddresses,
                           const std::vector<Ipv4Prefix>& inUse);

} // namespace pondwick::hostd
