/*
 * Gathers the facts for a diagnosis and hands each to a judging function, always in the same
 * order. Diagnose reads the interface, the radio (marked unknown for the wired driver), the rfkill
 * switches, NetworkManager, the programs, the UDP sockets on ports 53 and 67 and the firewall.
 * Whether the service's own dnsmasq holds DNS on the hotspot's address decides if the dnsmasq, DNS
 * and NAT checks are judged or listed as unknown. The upstream route and subnet checks close the
 * list.
 */
#include "hostd/Doctor.h"

#include "hostd/DoctorChecks.h"
#include "hostd/DoctorFirewall.h"
#include "hostd/DoctorNat.h"
#include "hostd/DoctorSelfTest.h"
#include "hostd/Interfaces.h"
#include "hostd/NatRules.h"
#include "hostd/Nl80211Socket.h"
#include "hostd/Process.h"
#include "hostd/RuntimeFiles.h"

#include <dirent.h>
#include <map>
#include <unistd.h>

namespace pondwick::hostd {

namespace {

// Bounds for the programs the doctor asks: a hung NetworkManager or nft must not hold the service long.
constexpr int kAskTimeoutMs = 3000;
// The name the self-test resolves: one that every working name server resolves.
constexpr const char* kProbeName = "debian.org";
// The bound for the DNS question the self-test asks of the first name server.
constexpr int kDnsTimeoutMs = 2000;

std::string Trim(std::string text) {
    // Drops only trailing newlines and spaces, the line end of the one-value files read below.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

std::vector<std::string> Folder(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        // Skips every name starting with '.', which covers "." and "..". A folder that cannot be
        // opened gives an empty list.
        if (entry->d_name[0] != '.') {
            names.emplace_back(entry->d_name);
        }
    }
    closedir(dir);
    return names;
}

std::vector<RadioSwitch> ReadRadioSwitches() {
    std::vector<RadioSwitch> switches;
    for (const std::string& name : Folder("/sys/class/rfkill")) {
        const std::string base = "/sys/class/rfkill/" + name + "/";
        // Only wlan switches count. "1" in soft or hard marks that block, and anything else reads
        // as not blocked.
        if (Trim(ReadFile(base + "type")) != "wlan") {
            continue;
        }
        RadioSwitch s;
        s.name = Trim(ReadFile(base + "name"));
        s.soft = Trim(ReadFile(base + "soft")) == "1";
        s.hard = Trim(ReadFile(base + "hard")) == "1";
        switches.push_back(s);
    }
    return switches;
}

std::optional<bool> NetworkManagerManages(const Config& config, const std::string& interface) {
    const std::string nmcli = FindProgram(config.nmcli, "nmcli");
    std::string state;
    // nullopt when nmcli is not found, there is no interface, or nmcli fails or times out.
    // CheckNetworkManager reports all of these as NetworkManager not running.
    if (nmcli.empty() || interface.empty() ||
        Run({nmcli, "-g", "GENERAL.STATE", "device", "show", interface}, &state, kAskTimeoutMs) != 0) {
        return std::nullopt;
    }
    return state.find("unmanaged") == std::string::npos;
}

// Which process holds each socket inode, from the descriptors of /proc/<pid>/fd; marks the service's own
// dnsmasq (its command line names our runtime folder).
void NameHolders(std::vector<UdpHolder>& holders, const Config& config) {
    // Only the holders of ports 53 and 67 are looked up, keyed by socket inode. The pointers stay
    // valid because the vector is not resized in this function.
    std::map<unsigned long, UdpHolder*> byInode;
    for (UdpHolder& h : holders) {
        if (h.port == 53 || h.port == 67) {
            byInode[h.inode] = &h;
        }
    }
    if (byInode.empty()) {
        return;
    }
    for (const std::string& pid : Folder("/proc")) {
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const std::string fdFolder = "/proc/" + pid + "/fd/";
        for (const std::string& fd : Folder(fdFolder)) {
            char target[64];
            // One byte is kept for the terminator. A "socket:[inode]" target fits, and links that
            // are not sockets fail the sscanf below.
            const ssize_t n = readlink((fdFolder + fd).c_str(), target, sizeof target - 1);
            if (n <= 0) {
                continue;
            }
            target[n] = '\0';
            unsigned long inode = 0;
            if (std::sscanf(target, "socket:[%lu]", &inode) != 1) {
                continue;
            }
            const auto it = byInode.find(inode);
            if (it == byInode.end()) {
                continue;
            }
            std::string commandLine = ReadFile("/proc/" + pid + "/cmdline");
            // Every descriptor that holds the socket rewrites the same holder, so when several
            // processes share it, the last one walked is named.
            it->second->pid = std::stoi(pid);
            it->second->program = Trim(ReadFile("/proc/" + pid + "/comm"));
            // /proc/<pid>/cmdline separates arguments with NUL bytes, which std::string keeps, so
            // the search still finds the folder inside any one argument.
            it->second->ours = commandLine.find(config.runtimeDir + "/") != std::string::npos;
        }
    }
}

DiagnosisCheck Firewall(const Config& config, const std::string& interface) {
    const std::string nft = FindProgram(config.nft, "nft");
    std::string ruleset;
    if (nft.empty()) {
        return {"firewall", CheckState::Unknown, "nft is not installed", {}};
    }
    if (Run({nft, "-j", "list", "ruleset"}, &ruleset, kAskTimeoutMs) != 0) {
        return {"firewall", CheckState::Unknown, "nft could not list the ruleset", {}};
    }
    // Its output comes with its warnings, which would come first.
    const auto start = ruleset.find('{');
    return CheckFirewall(start == std::string::npos ? ruleset : ruleset.substr(start), interface, kTableName);
}

DiagnosisCheck Nat(const Config& config) {
    const std::string nft = FindProgram(config.nft, "nft");
    std::string table;
    // A failing listing, e.g. when the table does not exist, is judged as no counters and no
    // leases.
    if (nft.empty() || Run({nft, "-j", "list", "table", "ip", kTableName}, &table, kAskTimeoutMs) != 0) {
        return JudgeNat(std::nullopt, 0);
    }
    const auto start = table.find('{');
    return JudgeNat(NatPackets(start == std::string::npos ? table : table.substr(start), kTableName),
                    CountLeases(ReadFile(LeasePath(config))));
}

} // namespace

std::vector<DiagnosisCheck> Diagnose(const Config& config, const std::string& interface) {
    std::vector<DiagnosisCheck> checks;
    // exists is false for an empty name, so no interface lookups below run for it.
    const bool exists = !interface.empty() && InterfaceExists(interface);
    checks.push_back(CheckInterface(config.interface, interface, exists));
    if (config.driver == "wired") {
        // The wired driver has no radio, yet the three radio checks are still listed, each as
        // unknown.
        for (const char* id : {"ap_mode", "station_ap", "channel"}) {
            checks.push_back({id,
                              CheckState::Unknown,
                              "no radio: " + interface + " is driven as a wire (driver=wired)",
                              {}});
        }
    } else {
        for (DiagnosisCheck& check : CheckRadio(ReadRadios(), interface, config.channel)) {
            checks.push_back(std::move(check));
        }
    }
    checks.push_back(CheckRfkill(ReadRadioSwitches()));
    checks.push_back(CheckNetworkManager(interface, NetworkManagerManages(config, interface)));
    checks.push_back(
        CheckProgram("hostapd", "hostapd", config.hostapd, FindProgram(config.hostapd, "hostapd")));
    checks.push_back(
        CheckProgram("dnsmasq", "dnsmasq-base", config.dnsmasq, FindProgram(config.dnsmasq, "dnsmasq")));
    checks.push_back(CheckProgram("nft", "nftables", config.nft, FindProgram(config.nft, "nft")));

    std::vector<UdpHolder> holders = ParseProcNetUdp(ReadFile("/proc/net/udp"));
    NameHolders(holders, config);
    // The hotspot's address as one number, 0 when the interface is missing or has no address.
    // CheckPort then counts only sockets bound to every address.
    const std::string address = exists ? InterfaceIpv4(interface) : std::string();
    const auto own = ParseIpv4Prefix(address);
    const std::uint32_t hotspotAddress = own ? own->address : 0;
    checks.push_back(CheckPort("dhcp_port", 67, "DHCP", holders, hotspotAddress));
    checks.push_back(CheckPort("dns_port", 53, "DNS", holders, hotspotAddress));
    checks.push_back(Firewall(config, interface));
    // Once the hotspot shares a connection, the name server its dnsmasq asks must answer.
    bool sharing = false;
    for (const UdpHolder& h : holders) {
        // Sharing is inferred from the sockets alone: the service's dnsmasq must hold port 53 on
        // exactly the hotspot's address.
        sharing = sharing || (h.ours && h.port == 53 && hotspotAddress != 0 && h.address == hotspotAddress);
    }
    if (sharing) {
        // dnsmasq answers only what arrives on the hotspot's interface, which the computer cannot send to
        // itself: its sockets there are what can be seen of it from here.
        bool dhcp = false;
        for (const UdpHolder& h : holders) {
            // Port 67 is accepted on any address; only port 53 is matched to the hotspot's.
            dhcp = dhcp || (h.ours && h.port == 67);
        }
        checks.push_back(
            dhcp ? DiagnosisCheck{"dnsmasq_serves",
                                  CheckState::Ok,
                                  "the service's dnsmasq holds DNS on " + FormatIpv4(hotspotAddress) +
                                      " and DHCP on " + interface,
                                  {}}
                 : DiagnosisCheck{"dnsmasq_serves", CheckState::Problem,
                                  "the service's dnsmasq holds DNS on " + FormatIpv4(hotspotAddress) +
                                      " but no DHCP port",
                                  "Switch sharing off and on again; if it stays, see the service's "
                                  "log (journalctl -u pondwick-hostd) for dnsmasq's own words."});
        // With no name server in resolv.conf, no question is sent and JudgeDns gets nullopt.
        const std::string server = FirstNameServer(ReadFile("/etc/resolv.conf"));
        checks.push_back(JudgeDns(server, kProbeName,
                                  server.empty() ? std::nullopt : AskDns(server, kProbeName, kDnsTimeoutMs)));
        checks.push_back(Nat(config));
    } else {
        // Each of the three checks is still listed, as unknown, when nothing is shared.
        checks.push_back({"dnsmasq_serves", CheckState::Unknown, "the hotspot shares no connection now", {}});
        checks.push_back({"dns_resolves", CheckState::Unknown, "the hotspot shares no connection now", {}});
        checks.push_back({"nat_works", CheckState::Unknown, "the hotspot shares no connection now", {}});
    }
    checks.push_back(CheckUpstream(ReadFile("/proc/net/route"), interface));
    // Addresses are read only when the interface exists, while the networks in use are read in
    // every case, so a free subnet can still be picked.
    checks.push_back(CheckSubnet(interface,
                                 exists ? InterfaceIpv4Addresses(interface) : std::vector<std::string>{},
                                 Ipv4NetworksInUse(interface)));
    return checks;
}

} // namespace pondwick::hostd
