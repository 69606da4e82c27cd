#include "hostd/Sharing.h"

#include "hostd/Interfaces.h"
#include "hostd/Log.h"
#include "hostd/NatRules.h"
#include "hostd/Process.h"
#include "hostd/ProcessWatch.h"
#include "hostd/RuntimeFiles.h"
#include "hostd/ShareRecords.h"
#include "hostd/Subnet.h"
#include "platform/sharing/netcon.h"
#include "platform/win/errors.h"
#include "service/PrivateFile.h"
#include "service/Text.h"

#include <algorithm>
#include <chrono>
#include <sstream>

namespace pondwick::hostd {

namespace {

// Reported as HRESULTs, as the sharing interfaces do: the change could not be made.
const std::string kFailed = "FAIL 0x80004005";
const std::string kNotInstalled = "FAIL " + std::to_string(ERROR_FILE_NOT_FOUND);
const std::string kBadRequest = "FAIL " + std::to_string(ERROR_INVALID_PARAMETER);
const std::string kNotFound = "FAIL " + std::to_string(ERROR_NOT_FOUND);
constexpr int kDnsmasqReadyMs = 5000;
// A dnsmasq that ends by itself is started again after a short pause, a few times; one that has served this
// long since its last restart has its count forgiven.
constexpr int kDnsmasqRestarts = 3;
constexpr std::chrono::milliseconds kDnsmasqBackoff{250};
constexpr std::chrono::seconds kDnsmasqForgiven{60};

std::string DeviceKind(const std::string& name) {
    if (IsWireless(name)) {
        return "Wireless network adapter";
    }
    if (ReadFile("/sys/class/net/" + name + "/bridge/bridge_id").size() > 0) {
        return "Bridge adapter";
    }
    return "Network adapter";
}

// Puts back the flags a record names, each only while it still holds the value the service set.
void RestoreFlags(InterfaceFlag flag, const char* flagName, const std::string& path, bool leftovers) {
    for (const FlagRecord& record : ParseFlagRecords(ReadFile(path))) {
        const std::string current = ReadInterfaceFlag(flag, record.interface);
        if (const auto value = ValueToRestore(record, current)) {
            if (leftovers) {
                Log("left over from an earlier run: restoring %s=%s on %s", flagName, value->c_str(),
                    record.interface.c_str());
            }
            WriteInterfaceFlag(flag, record.interface, *value);
        }
    }
    RemoveFile(path);
}

TableFound FindTable(const std::string& nft) {
    std::string listing;
    const int status = Run({nft, "-a", "list", "table", "ip", kTableName}, &listing);
    return ReadTableListing(status, listing);
}

} // namespace

bool ServiceTableLoaded(const Config& config) {
    const std::string nft = FindProgram(config.nft, "nft");
    return !nft.empty() && FindTable(nft).owner == TableOwner::kOurs;
}

std::string InterfaceForGuid(const std::string& text) {
    const auto guid = GuidFromString(text);
    if (!guid) {
        return {};
    }
    for (const std::string& name : ListInterfaces()) {
        if (IsSafeInterfaceName(name) && InterfaceGuid(name) == *guid) {
            return name;
        }
    }
    return {};
}

Sharing::Sharing(const Config& config) : m_config(config) {}

Sharing::~Sharing() {
    if (m_applied) {
        RemoveRecorded(false);
    }
}

std::string Sharing::Installed() const {
    const bool installed = !FindProgram(m_config.nft, "nft").empty() &&
                           !FindProgram(m_config.dnsmasq, "dnsmasq").empty() &&
                           !FindProgram(m_config.ip, "ip").empty();
    return installed ? "OK 1" : "OK 0";
}

std::string Sharing::Connections() const {
    std::string reply = "OK\n";
    for (const std::string& name : ListInterfaces()) {
        // A name that could not be written into a rule unchanged is not offered for sharing at all.
        if (IsSafeInterfaceName(name)) {
            reply += GuidToString(InterfaceGuid(name)) + "\n";
        }
    }
    return reply;
}

std::string Sharing::SideOf(const std::string& name) const {
    return name == m_public ? "public" : name == m_private ? "private" : "off";
}

std::string Sharing::Connection(const std::string& guid) const {
    std::string name = InterfaceForGuid(guid);
    bool gone = false;
    if (const auto wanted = GuidFromString(guid); name.empty() && wanted) {
        const auto it = std::find_if(m_gone.begin(), m_gone.end(),
                                     [&](const std::string& old) { return InterfaceGuid(old) == *wanted; });
        if (it == m_gone.end()) {
            return kNotFound;
        }
        // Disconnected, and sharing nothing any more.
        name = *it;
        gone = true;
    }
    if (name.empty()) {
        return kNotFound;
    }
    const std::string device = gone ? "Network adapter" : DeviceKind(name);
    std::ostringstream out;
    out << "OK\n"
        << "name_hex=" << service::HexEncode(reinterpret_cast<const BYTE*>(name.data()), name.size()) << '\n'
        << "device_hex=" << service::HexEncode(reinterpret_cast<const BYTE*>(device.data()), device.size())
        << '\n'
        << "status="
        << (gone                  ? NCS_DISCONNECTED
            : InterfaceIsUp(name) ? NCS_CONNECTED
                                  : NCS_MEDIA_DISCONNECTED)
        << '\n'
        << "media=" << NCM_LAN << '\n'
        << "characteristics=0\n"
        << "sharing=" << SideOf(name) << '\n';
    return out.str();
}

std::string Sharing::Share(const std::string& guid, const std::string& side) {
    if (side != "off" && side != "public" && side != "private") {
        return kBadRequest;
    }
    const std::string name = InterfaceForGuid(guid);
    if (name.empty()) {
        // An interface that is gone shares nothing: switching it off has nothing left to do (what it shared
        // went when it went).
        return side == "off" && GuidFromString(guid) ? "OK" : kNotFound;
    }
    if (SideOf(name) == side) {
        return "OK";
    }
    // Any change to a side ends the running share first; it is set up again when both sides are named.
    if (m_applied) {
        RemoveRecorded(false);
        m_applied = false;
    }
    if (name == m_public) {
        m_public.clear();
    }
    if (name == m_private) {
        m_private.clear();
    }
    if (side == "public") {
        m_public = name;
    } else if (side == "private") {
        m_private = name;
    }
    if (m_public.empty() || m_private.empty()) {
        return "OK";
    }
    const std::string reply = Apply();
    if (reply != "OK") {
        // Nothing changed on the machine, and the side asked for is not shared.
        (side == "public" ? m_public : m_private).clear();
    }
    return reply;
}

std::string Sharing::Apply() {
    const std::string nft = FindProgram(m_config.nft, "nft");
    const std::string dnsmasq = FindProgram(m_config.dnsmasq, "dnsmasq");
    const std::string ip = FindProgram(m_config.ip, "ip");
    for (const auto& [path, package] :
         {std::pair{nft, "nftables"}, std::pair{dnsmasq, "dnsmasq-base"}, std::pair{ip, "iproute2"}}) {
        if (path.empty()) {
            Log("cannot share: a program of the Debian package %s is not installed", package);
            return kNotInstalled;
        }
    }
    const auto subnet = PickFreeSubnet(Ipv4NetworksInUse(m_private));
    if (!subnet) {
        Log("cannot share: every private subnet the service could use is in use on this computer");
        return kFailed;
    }
    // A table of our name that is not ours is someone's firewall: neither replaced nor shared around.
    const TableFound table = FindTable(nft);
    if (table.owner == TableOwner::kForeign || table.owner == TableOwner::kUnknown) {
        Log("cannot share: the nftables table ip %s %s; it is left as it is (rename it to share)", kTableName,
            table.owner == TableOwner::kForeign ? "exists and is not this service's" : "could not be read");
        return kFailed;
    }
    if (table.owner == TableOwner::kOurs) {
        Run({nft, "delete", "table", "ip", "handle", table.handle});
    }
    if (subnet->network != kPreferredSubnet) {
        Log("%s is in use on this computer; the hotspot uses %s", kPreferredSubnet, subnet->network.c_str());
    }
    const std::string ruleset =
        NatRulesetText(m_public, m_private, subnet->network,
                       m_blocked != nullptr ? m_blocked->Macs() : std::vector<service::MacAddress>{});
    if (ruleset.empty() || !service::WritePrivateFile(RulesetPath(m_config), ruleset)) {
        Log("cannot write the sharing rules in %s", m_config.runtimeDir.c_str());
        return kFailed;
    }
    // Each change is recorded before it is made, and nothing is changed that could not be recorded: a crash
    // from here on is undone at the next start, and only what the service changed is undone.
    const std::string publicBefore = ReadInterfaceFlag(InterfaceFlag::Forwarding, m_public);
    const std::string privateBefore = ReadInterfaceFlag(InterfaceFlag::Forwarding, m_private);
    if (publicBefore.empty() || privateBefore.empty() ||
        !service::WritePrivateFile(
            ForwardingPath(m_config),
            FormatFlagRecords({{m_public, publicBefore, "1"}, {m_private, privateBefore, "1"}}))) {
        Log("cannot read or record the forwarding of %s and %s", m_public.c_str(), m_private.c_str());
        return kFailed;
    }
    m_applied = true;
    // The hotspot routes no IPv6, so its interface takes no part in IPv6 at all: no address a device could
    // reach the host's services on, no route advertised or forwarded.
    const bool ipv6 = KernelHasIpv6();
    if (ipv6) {
        const std::string before = ReadInterfaceFlag(InterfaceFlag::DisableIpv6, m_private);
        if (before.empty() ||
            !service::WritePrivateFile(Ipv6Path(m_config), FormatFlagRecords({{m_private, before, "1"}}))) {
            Log("cannot read or record the IPv6 setting of %s", m_private.c_str());
            RemoveRecorded(false);
            return kFailed;
        }
    }
    const std::vector<std::string> addresses = InterfaceIpv4Addresses(m_private);
    if (std::find(addresses.begin(), addresses.end(), subnet->addressWithPrefix) == addresses.end()) {
        if (!service::WritePrivateFile(AddressPath(m_config),
                                       FormatAddressRecord({m_private, subnet->addressWithPrefix}))) {
            Log("cannot record the address to give %s", m_private.c_str());
            RemoveRecorded(false);
            return kFailed;
        }
        if (Run({ip, "-4", "address", "add", subnet->addressWithPrefix, "dev", m_private}) != 0) {
            Log("cannot give %s the address %s", m_private.c_str(), subnet->addressWithPrefix.c_str());
            // Not added, so not ours to remove (it may be someone else's).
            RemoveFile(AddressPath(m_config));
            RemoveRecorded(false);
            return kFailed;
        }
    }
    if (!service::WritePrivateFile(TablePath(m_config), std::string(kTableName) + "\n")) {
        Log("cannot record the nftables table in %s", m_config.runtimeDir.c_str());
        RemoveRecorded(false);
        return kFailed;
    }
    if (Run({nft, "-f", RulesetPath(m_config)}) != 0) {
        Log("nft refused the table ip %s (made by someone else meanwhile, or no nftables support in the "
            "kernel?)",
            kTableName);
        RemoveRecorded(false);
        return kFailed;
    }
    if (!WriteInterfaceFlag(InterfaceFlag::Forwarding, m_public, "1") ||
        !WriteInterfaceFlag(InterfaceFlag::Forwarding, m_private, "1")) {
        Log("cannot switch on forwarding on %s and %s", m_public.c_str(), m_private.c_str());
        RemoveRecorded(false);
        return kFailed;
    }
    if (ipv6 && !WriteInterfaceFlag(InterfaceFlag::DisableIpv6, m_private, "1")) {
        Log("cannot switch off IPv6 on %s", m_private.c_str());
        RemoveRecorded(false);
        return kFailed;
    }
    // bind-dynamic: dnsmasq answers only what arrives on the private interface, not what reaches its address
    // from elsewhere. No name without a domain, and no reverse name of a private address, goes upstream.
    m_dnsmasqArgs = {dnsmasq,
                     "--keep-in-foreground",
                     "--conf-file=/dev/null",
                     "--log-facility=-",
                     "--interface=" + m_private,
                     "--except-interface=lo",
                     "--bind-dynamic",
                     "--domain-needed",
                     "--bogus-priv",
                     "--dhcp-range=" + subnet->firstLease + "," + subnet->lastLease + "," + subnet->netmask +
                         ",1h",
                     "--dhcp-leasefile=" + LeasePath(m_config),
                     "--pid-file=" + DnsmasqPidPath(m_config),
                     "--no-hosts",
                     "--local=/" + subnet->reverseZone + "/",
                     "--no-ping"};
    m_restarts = 0;
    m_restartAt.reset();
    if (!StartDnsmasq(dnsmasq)) {
        RemoveRecorded(false);
        return kFailed;
    }
    Log("sharing %s with %s", m_public.c_str(), m_private.c_str());
    return "OK";
}

bool Sharing::StartDnsmasq(const std::string& dnsmasq) {
    RemoveFile(DnsmasqPidPath(m_config));
    const auto started = std::chrono::steady_clock::now();
    m_dnsmasqArgs.front() = dnsmasq;
    m_dnsmasq = Spawn(m_dnsmasqArgs);
    // dnsmasq writes its pid file once it serves; its end wakes us at once.
    const ProcessWatch watch(m_dnsmasq);
    while (m_dnsmasq > 0 &&
           std::chrono::steady_clock::now() - started < std::chrono::milliseconds(kDnsmasqReadyMs)) {
        if (ReadPidFile(DnsmasqPidPath(m_config)) == m_dnsmasq) {
            return true;
        }
        if (Reap(m_dnsmasq)) {
            m_dnsmasq = -1;
            break;
        }
        watch.Await(2);
    }
    Log("dnsmasq could not serve DHCP and DNS on %s (see its messages above; is another server bound there?)",
        m_private.c_str());
    if (m_dnsmasq > 0) {
        // Still starting, and never to be trusted with the network: ours to end now, before a new try
        // replaces its pid file.
        Terminate(m_dnsmasq);
    }
    m_dnsmasq = -1;
    return false;
}

bool Sharing::SetBlocked(const service::MacAddress& mac, bool blocked) {
    if (!m_applied) {
        return true;
    }
    const std::string nft = FindProgram(m_config.nft, "nft");
    // Deleting an element that is not there fails; it is not there, which is what was asked.
    const int status = nft.empty() ? -1
                                   : Run({nft, blocked ? "add" : "delete", "element", "ip", kTableName,
                                          kBlockedSet, "{ " + NftMac(mac) + " }"});
    if (status != 0 && blocked) {
        Log("nft did not add %s to the blocked devices of table ip %s", NftMac(mac).c_str(), kTableName);
        return false;
    }
    return true;
}

std::optional<std::string> Sharing::ListTable() const {
    const std::string nft = FindProgram(m_config.nft, "nft");
    std::string listing;
    if (!m_applied || nft.empty() || Run({nft, "-j", "list", "table", "ip", kTableName}, &listing) != 0) {
        return std::nullopt;
    }
    return listing;
}

void Sharing::SwitchOff() {
    RemoveRecorded(false);
    m_public.clear();
    m_private.clear();
    m_restartAt.reset();
}

bool Sharing::Poll() {
    if (!m_applied) {
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (m_dnsmasq > 0 && Reap(m_dnsmasq)) {
        m_dnsmasq = -1;
        if (now - m_lastRestart >= kDnsmasqForgiven) {
            m_restarts = 0;
        }
        if (m_restarts >= kDnsmasqRestarts) {
            Log("dnsmasq cannot run on %s (%d restarts within a minute): switching sharing off; devices get "
                "no addresses",
                m_private.c_str(), m_restarts);
            SwitchOff();
            return true;
        }
        // The pause grows with each try, so that a cause that passes (a port freed a moment later) can.
        m_restartAt = now + kDnsmasqBackoff * (1 << m_restarts);
        Log("dnsmasq on %s ended by itself: starting it again", m_private.c_str());
    }
    if (!m_restartAt || now < *m_restartAt) {
        return false;
    }
    m_restartAt.reset();
    ++m_restarts;
    m_lastRestart = now;
    const std::string dnsmasq = FindProgram(m_config.dnsmasq, "dnsmasq");
    if (!dnsmasq.empty() && StartDnsmasq(dnsmasq)) {
        Log("dnsmasq serves %s again", m_private.c_str());
        return false;
    }
    if (m_restarts < kDnsmasqRestarts) {
        m_restartAt = now + kDnsmasqBackoff * (1 << m_restarts);
        return false;
    }
    Log("dnsmasq cannot run on %s (%d restarts within a minute): switching sharing off; devices get no "
        "addresses",
        m_private.c_str(), m_restarts);
    SwitchOff();
    return true;
}

bool Sharing::OnLinkChange(const std::string& name, bool present) {
    std::erase(m_gone, name);
    if (present || (name != m_public && name != m_private)) {
        return false;
    }
    constexpr std::size_t kGoneKept = 4;
    if (m_gone.size() == kGoneKept) {
        m_gone.erase(m_gone.begin());
    }
    m_gone.push_back(name);
    const bool wasApplied = m_applied;
    Log("the shared interface %s disappeared: switching sharing off", name.c_str());
    SwitchOff();
    return wasApplied;
}

void Sharing::RemoveRecorded(bool leftovers) {
    const char* what = leftovers ? "left over from an earlier run: " : "";
    if (m_dnsmasq > 0) {
        Terminate(m_dnsmasq);
    } else {
        EndRecorded(DnsmasqPidPath(m_config), "dnsmasq", leftovers ? Announce::kLeftover : Announce::kQuiet);
    }
    m_dnsmasq = -1;
    RemoveFile(DnsmasqPidPath(m_config));
    RemoveFile(LeasePath(m_config));

    const std::string nft = FindProgram(m_config.nft, "nft");
    const bool tableRecorded = !ReadFile(TablePath(m_config)).empty();
    if ((tableRecorded || leftovers) && !nft.empty()) {
        // Deleted by its handle: a table put in its place after we looked is not the one deleted.
        const TableFound table = FindTable(nft);
        if (table.owner == TableOwner::kOurs) {
            if (leftovers) {
                Log("%sremoving the nftables table ip %s", what, kTableName);
            }
            Run({nft, "delete", "table", "ip", "handle", table.handle});
        } else if (table.owner == TableOwner::kForeign) {
            Log("leaving the nftables table ip %s alone: it is not this service's", kTableName);
        }
    }
    RemoveFile(TablePath(m_config));
    RemoveFile(RulesetPath(m_config));

    RestoreFlags(InterfaceFlag::Forwarding, "forwarding", ForwardingPath(m_config), leftovers);
    RestoreFlags(InterfaceFlag::DisableIpv6, "disable_ipv6", Ipv6Path(m_config), leftovers);

    const auto address = ParseAddressRecord(ReadFile(AddressPath(m_config)));
    if (address && InterfaceExists(address->interface)) {
        if (leftovers) {
            Log("%sremoving the address %s from %s", what, address->addressWithPrefix.c_str(),
                address->interface.c_str());
        }
        const std::string ip = FindProgram(m_config.ip, "ip");
        if (!ip.empty()) {
            Run({ip, "-4", "address", "del", address->addressWithPrefix, "dev", address->interface});
        }
    }
    RemoveFile(AddressPath(m_config));
    m_applied = false;
}

} // namespace pondwick::hostd
