/*
 * Judges the facts the doctor gathered, each function turning one set of facts into a check with
 * an id, a state, a line of facts and, for a problem, advice. The radio checks reuse
 * ChooseChannel, so they judge the channel the service would really start on. The parsers for
 * /proc/net/udp and /proc/net/route turn the kernel's hex fields into numbers with ParseHex. No
 * function here reads or changes the computer; each works only on what it is given.
 */
#include "hostd/DoctorChecks.h"

#include "hostd/ChannelChoice.h"

#include <algorithm>
#include <arpa/inet.h>
#include <charconv>
#include <linux/nl80211.h>
#include <sstream>

namespace pondwick::hostd {

namespace {

DiagnosisCheck Make(std::string id, CheckState state, std::string facts, std::string advice = {}) {
    return {std::move(id), state, std::move(facts), std::move(advice)};
}

// The whole field must be hex: an empty field, a stray character or a value past 32 bits gives
// false. E.g. "0035" gives 53.
bool ParseHex(const std::string& field, std::uint32_t& value) {
    const auto [stop, error] = std::from_chars(field.data(), field.data() + field.size(), value, 16);
    return error == std::errc() && stop == field.data() + field.size();
}

std::string Prefix(const Ipv4Prefix& prefix) {
    return FormatIpv4(prefix.address) + "/" + std::to_string(prefix.length);
}

const Radio* FindRadio(const RadioSnapshot& snapshot, std::uint32_t index) {
    for (const Radio& radio : snapshot.radios) {
        if (radio.index == index) {
            return &radio;
        }
    }
    return nullptr;
}

std::string ChannelName(std::uint32_t mhz) {
    return "channel " + std::to_string(MhzChannel(mhz)) + " (" + std::to_string(mhz) + " MHz)";
}

DiagnosisCheck StationCheck(const RadioSnapshot& snapshot, const RadioInterface& hotspot, const Radio& radio,
                            unsigned channel) {
    const RadioInterface* station = nullptr;
    for (const RadioInterface& other : snapshot.interfaces) {
        // Unlike in ChooseChannel, a station on the hotspot's own interface counts here, so it can
        // be reported as a connection the hotspot would end. Of several stations, the last one
        // listed decides.
        if (other.radio == hotspot.radio && other.mode == NL80211_IFTYPE_STATION && other.mhz != 0) {
            station = &other;
        }
    }
    if (station == nullptr) {
        return Make("station_ap", CheckState::Ok, radio.name + " is not connected to a network as a station");
    }
    const std::string facts = station->name + " is connected as a station on " + ChannelName(station->mhz);
    if (station->ifindex == hotspot.ifindex) {
        return Make("station_ap", CheckState::Problem, facts,
                    "Starting the hotspot on " + hotspot.name +
                        " ends its own connection: share a wired connection, or add a second Wi-Fi adapter.");
    }
    bool oneChannel = true;
    if (!AllowsApWithStation(radio, oneChannel)) {
        return Make("station_ap", CheckState::Problem,
                    facts + "; the adapter cannot be an access point meanwhile",
                    "Disconnect " + station->name +
                        " from its network, or use a second Wi-Fi adapter for the hotspot.");
    }
    // A move to the station's channel is reported as Ok, not as a problem, since the service
    // starts beside the station on its channel.
    if (MhzChannel(station->mhz) != channel) {
        return Make("station_ap", CheckState::Ok,
                    facts + "; the adapter may host a network beside it, and the hotspot starts on the " +
                        "station's channel instead of channel " + std::to_string(channel));
    }
    return Make("station_ap", CheckState::Ok, facts + "; the adapter may host a network beside it");
}

// `chosen` is the channel the hotspot would start on, `configured` the settings' one.
DiagnosisCheck ChannelCheck(const Radio& radio, unsigned configured, unsigned chosen) {
    // The flags are tested in the same order as in the channel choice, so the first reason that
    // applies is the one shown.
    const std::uint32_t mhz = ChannelMhz(chosen);
    const RadioChannel* found = radio.Channel(mhz);
    std::string why;
    if (found == nullptr) {
        why = "the adapter has no " + ChannelName(mhz);
    } else if (found->disabled) {
        why = ChannelName(mhz) + " is disabled here";
    } else if (found->noIr) {
        why = ChannelName(mhz) + " may not start a network here (no-IR)";
    } else if (found->radar) {
        why = ChannelName(mhz) + " needs radar detection";
    } else {
        return Make("channel", CheckState::Ok,
                    ChannelName(mhz) + " may start a network here" +
                        (chosen != configured
                             ? "; the hotspot starts on it instead of channel " + std::to_string(configured)
                             : std::string()));
    }
    // The advice names the first permitted channel; when FirstPermittedChannel returns 0, it
    // points at the country setting instead.
    const unsigned permitted = FirstPermittedChannel(radio);
    return Make("channel", CheckState::Problem, why,
                permitted != 0 ? "Set channel=" + std::to_string(permitted) +
                                     " in /etc/pondwick/hostd.conf (permitted here) and restart the service."
                               : "No 2.4 GHz channel may start a network here: set country= in "
                                 "/etc/pondwick/hostd.conf to where you are.");
}

} // namespace

DiagnosisCheck CheckInterface(const std::string& configured, const std::string& interface, bool exists) {
    // An empty name means no interface was found.
    if (interface.empty()) {
        return Make(
            "interface", CheckState::Problem, "no wireless interface found",
            "Plug in a Wi-Fi adapter, or name the interface with interface= in /etc/pondwick/hostd.conf.");
    }
    if (!exists) {
        return Make("interface", CheckState::Problem, "the interface " + interface + " does not exist",
                    "Plug in the adapter, or correct interface= in /etc/pondwick/hostd.conf.");
    }
    // The fact says whether the name came from interface= or was found by itself.
    return Make("interface", CheckState::Ok,
                interface +
                    (configured.empty() ? " (the first wireless interface)" : " (set in the settings)"));
}

std::vector<DiagnosisCheck> CheckRadio(const std::optional<RadioSnapshot>& snapshot,
                                       const std::string& interface, unsigned channel) {
    std::vector<DiagnosisCheck> checks;
    const RadioInterface* hotspot = nullptr;
    // Of interfaces sharing the name, the last listed is taken. With no snapshot, hotspot stays
    // null.
    if (snapshot) {
        for (const RadioInterface& candidate : snapshot->interfaces) {
            if (candidate.name == interface) {
                hotspot = &candidate;
            }
        }
    }
    const Radio* radio = hotspot != nullptr ? FindRadio(*snapshot, hotspot->radio) : nullptr;
    // A snapshot that lists no interface of this name means nl80211 works but does not drive the
    // interface, e.g. an Ethernet interface named with interface=.
    if (snapshot && hotspot == nullptr && !interface.empty()) {
        // The kernel has wireless drivers, but none of them drives this interface.
        checks.push_back(
            Make("ap_mode", CheckState::Problem, interface + " is not a wireless interface",
                 "Name a Wi-Fi interface with interface= in /etc/pondwick/hostd.conf (iw dev lists "
                 "them)."));
        for (const char* id : {"station_ap", "channel"}) {
            checks.push_back(Make(id, CheckState::Unknown, interface + " has no radio"));
        }
        return checks;
    }
    // Reached with no snapshot, with an empty interface name, or when the interface's radio index
    // matches no listed radio. Every branch adds exactly three checks: ap_mode, station_ap and
    // channel, in that order.
    if (radio == nullptr) {
        const std::string facts = !snapshot ? "the kernel has no wireless driver loaded (no nl80211)"
                                            : (interface.empty() ? "no interface" : interface) +
                                                  std::string(" has no radio the kernel reports");
        for (const char* id : {"ap_mode", "station_ap", "channel"}) {
            checks.push_back(Make(id, CheckState::Unknown, facts));
        }
        return checks;
    }
    if (radio->Supports(NL80211_IFTYPE_AP)) {
        checks.push_back(Make("ap_mode", CheckState::Ok, radio->name + " supports access point mode"));
    } else {
        checks.push_back(Make("ap_mode", CheckState::Problem,
                              radio->name + "'s driver does not support access point mode",
                              "Use a Wi-Fi adapter whose driver supports access point mode (\"AP\" under "
                              "\"Supported interface modes\" in iw list)."));
    }
    // The service picks the channel itself when the radio's station or the regulatory domain rules the
    // configured one out: the checks judge the one it would start on.
    const unsigned chosen = ChooseChannel(snapshot, interface, channel).channel;
    // StationCheck gets the configured channel so it can say when the hotspot moves off it.
    // ChannelCheck gets both, to say the same.
    checks.push_back(StationCheck(*snapshot, *hotspot, *radio, channel));
    checks.push_back(ChannelCheck(*radio, channel, chosen));
    return checks;
}

DiagnosisCheck CheckRfkill(const std::vector<RadioSwitch>& switches) {
    // With no switch, nothing can block the radio, so this is judged Ok.
    if (switches.empty()) {
        return Make("rfkill", CheckState::Ok, "no wireless radio switch");
    }
    std::string facts;
    bool soft = false;
    bool hard = false;
    for (const RadioSwitch& s : switches) {
        // Each switch is shown once, with a hard block taking precedence: a switch named phy0 with
        // soft and hard both set reads "phy0: hard blocked".
        facts += (facts.empty() ? "" : ", ") + s.name + ": " +
                 (s.hard   ? "hard blocked"
                  : s.soft ? "soft blocked"
                           : "not blocked");
        soft = soft || s.soft;
        hard = hard || s.hard;
    }
    // Any hard block outranks any soft block, since software cannot lift it and the advice
    // differs.
    if (hard) {
        return Make(
            "rfkill", CheckState::Problem, facts,
            "Switch the radio on with the computer's wireless switch or key (or in its firmware settings).");
    }
    if (soft) {
        return Make("rfkill", CheckState::Problem, facts, "Unblock the radio: sudo rfkill unblock wifi");
    }
    return Make("rfkill", CheckState::Ok, facts);
}

DiagnosisCheck CheckNetworkManager(const std::string& interface, std::optional<bool> managed) {
    // managed is nullopt both when NetworkManager does not run and when it could not be asked, and
    // both read as not running. All three outcomes are Ok, since the service asks NetworkManager
    // to leave a managed device while the hotspot runs.
    if (!managed) {
        return Make("networkmanager", CheckState::Ok, "NetworkManager does not run");
    }
    if (!*managed) {
        return Make("networkmanager", CheckState::Ok, "NetworkManager leaves " + interface + " alone");
    }
    return Make("networkmanager", CheckState::Ok,
                "NetworkManager manages " + interface +
                    "; the service asks it to leave the device while the "
                    "hotspot runs");
}

DiagnosisCheck CheckProgram(const std::string& key, const std::string& package, const std::string& configured,
                            const std::string& path) {
    // path is the program actually found. An empty path with a configured value means the setting
    // names something that is not a program.
    if (!path.empty()) {
        return Make(key, CheckState::Ok, path);
    }
    if (!configured.empty()) {
        return Make(key, CheckState::Problem, key + "=" + configured + " in the settings is not a program",
                    "Install it (sudo apt install " + package + ") or correct " + key +
                        "= in /etc/pondwick/hostd.conf.");
    }
    return Make(key, CheckState::Problem, key + " is not installed",
                "Install it: sudo apt install " + package);
}

std::vector<UdpHolder> ParseProcNetUdp(const std::string& text) {
    std::vector<UdpHolder> holders;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line); // the column names
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
        unsigned long inode = 0;
        // Ten fields are read, up to the inode; a short or malformed line is skipped.
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
              timeout >> inode)) {
            continue;
        }
        const auto colon = local.find(':');
        std::uint32_t address = 0;
        std::uint32_t port = 0;
        // local is "ADDRESS:PORT" in hex. A port above 0xFFFF cannot be real, so the line is
        // skipped.
        if (colon == std::string::npos || !ParseHex(local.substr(0, colon), address) ||
            !ParseHex(local.substr(colon + 1), port) || port > 0xFFFF) {
            continue;
        }
        UdpHolder holder;
        // The address's bytes in memory order, printed as one number; the port as a number.
        holder.address = ntohl(address);
        holder.port = static_cast<std::uint16_t>(port);
        holder.inode = inode;
        holders.push_back(holder);
    }
    return holders;
}

DiagnosisCheck CheckPort(const std::string& id, std::uint16_t port, const std::string& what,
                         const std::vector<UdpHolder>& holders, std::uint32_t hotspotAddress) {
    for (const UdpHolder& h : holders) {
        if (h.port != port || h.ours ||
            (h.address != 0 && (hotspotAddress == 0 || h.address != hotspotAddress))) {
            continue;
        }
        // Only the first conflicting holder is reported. program is empty when NameHolders found
        // no process holding the socket.
        const std::string who =
            h.program.empty() ? "another program" : h.program + " (pid " + std::to_string(h.pid) + ")";
        const std::string where = h.address == 0 ? "all addresses" : FormatIpv4(h.address);
        return Make(id, CheckState::Problem, who + " holds UDP " + std::to_string(port) + " on " + where,
                    "Stop " + (h.program.empty() ? std::string("the program that holds it") : h.program) +
                        " or make it listen only on its own interfaces: the hotspot's " + what +
                        " needs this port.");
    }
    return Make(id, CheckState::Ok, "no other program holds UDP " + std::to_string(port));
}

DiagnosisCheck CheckUpstream(const std::string& procNetRoute, const std::string& interface) {
    std::istringstream lines(procNetRoute);
    std::string line;
    std::getline(lines, line);
    bool onlyHotspot = false;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway, flags, refs, use, metric, mask;
        std::uint32_t rawDestination = 1;
        std::uint32_t rawGateway = 0;
        std::uint32_t rawMask = 1;
        std::uint32_t rawFlags = 0;
        // A default route has destination 0, mask 0 and flag 0x1 (RTF_UP) set; lines that fail to
        // parse are skipped.
        if (!(fields >> name >> destination >> gateway >> flags >> refs >> use >> metric >> mask) ||
            !ParseHex(destination, rawDestination) || !ParseHex(mask, rawMask) ||
            !ParseHex(flags, rawFlags) || !ParseHex(gateway, rawGateway) || rawDestination != 0 ||
            rawMask != 0 || (rawFlags & 1) == 0) {
            continue;
        }
        // A default route through the hotspot's own interface is noted and passed over. The first
        // default route through any other interface is judged Ok.
        if (name == interface) {
            onlyHotspot = true;
            continue;
        }
        return Make("upstream", CheckState::Ok,
                    "default route through " + name +
                        (rawGateway != 0 ? " via " + FormatIpv4(ntohl(rawGateway)) : std::string()));
    }
    return Make(
        "upstream", CheckState::Problem,
        onlyHotspot ? "the only default route leaves through the hotspot's own interface " + interface : "no default route",
        "Connect the computer to the Internet (the network to share) first: devices on the hotspot "
        "would reach nothing beyond it.");
}

DiagnosisCheck CheckSubnet(const std::string& interface, const std::vector<std::string>& hotspotAddresses,
                           const std::vector<Ipv4Prefix>& inUse) {
    for (const std::string& text : hotspotAddresses) {
        const auto own = ParseIpv4Prefix(text);
        if (!own) {
            continue;
        }
        const Ipv4Prefix network{own->length == 0 ? 0 : own->address & (0xFFFFFFFFu << (32 - own->length)),
                                 own->length};
        for (const Ipv4Prefix& other : inUse) {
            // Entries of length 0, such as a default route, are skipped, as they would overlap
            // every network.
            if (other.length != 0 && Overlaps(network, other)) {
                return Make("subnet", CheckState::Problem,
                            Prefix(network) + " on " + interface + " collides with " + Prefix(other) +
                                ", reached through another interface",
                            "Stop the hotspot and remove the address (sudo ip addr del " + text + " dev " +
                                interface + "): the service then picks a free subnet.");
            }
        }
        // Only the first address that parses is judged, since the loop returns on it either way.
        return Make("subnet", CheckState::Ok,
                    Prefix(network) + " on " + interface + " collides with nothing");
    }
    // With no parseable address, the check looks ahead to the subnet the service would pick from
    // the networks in use.
    const auto free = PickFreeSubnet(inUse);
    if (!free) {
        return Make("subnet", CheckState::Problem,
                    "every private /24 the hotspot may use is in use elsewhere",
                    "Disconnect a network or VPN that uses the private address ranges.");
    }
    return Make("subnet", CheckState::Ok, "the hotspot will use " + free->network);
}

} // namespace pondwick::hostd
