// The simulated wireless service's behaviour.
#include "sim/wlan/WlanService.h"

#include "platform/win/errors.h"
#include "platform/wlansvc/wlanapi.h"
#include "service/Notifications.h"
#include "service/Text.h"
#include "sim/common/SimPaths.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace pondwick::sim {

using namespace service;

namespace {

// Copied into every QueryStatus reply that gets past the fault check, whatever the state, so the
// BSSID does not change while the network is idle or unavailable.
constexpr BYTE kBssid[6] = {0x02, 0x50, 0x57, 0x00, 0x00, 0x01};
// Reported only while m_active holds; QueryStatus gives 0 otherwise.
constexpr ULONG kChannelFrequency = 2437000; // kHz, channel 6

} // namespace

// Both stores hang off the same path: the settings read the file itself, and the block list reads
// the file BlockFilePath derives from it. An empty path gives the block list an empty path too,
// instead of a derived one.
WlanService::WlanService(std::string stateFile)
    : m_settings(stateFile), m_blocked(stateFile.empty() ? std::string() : BlockFilePath(stateFile)) {}

// Ids start at 1 and only count up, so a removed id is not handed out again and RemoveListener
// with a stale id erases nothing.
WlanService::ListenerId WlanService::AddListener(Listener listener) {
    std::lock_guard lock(m_mutex);
    const ListenerId id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void WlanService::RemoveListener(ListenerId id) {
    // Listeners run only under m_mutex, so none is running once the lock is ours.
    std::lock_guard lock(m_mutex);
    m_listeners.erase(id);
}

// OpenClient and RegisterNotification do nothing but report an armed failure; with none armed they
// succeed, and the source is ignored.
DWORD WlanService::OpenClient() {
    std::lock_guard lock(m_mutex);
    return TakeFaultLocked("WlanOpenHandle");
}

DWORD WlanService::RegisterNotification(DWORD) {
    std::lock_guard lock(m_mutex);
    return TakeFaultLocked("WlanRegisterNotification");
}

DWORD WlanService::InitSettings() {
    std::lock_guard lock(m_mutex);
    // Every hosted-network call checks its fault before touching any state, so an injected failure
    // leaves the settings, peers and flags as they were.
    if (const DWORD fault = TakeFaultLocked("WlanHostedNetworkInitSettings")) {
        return fault;
    }
    return m_settings.Init();
}

DWORD WlanService::QueryProperty(DWORD opcode, std::vector<BYTE>& data, DWORD& valueType) {
    std::lock_guard lock(m_mutex);
    if (const DWORD fault = TakeFaultLocked("WlanHostedNetworkQueryProperty")) {
        return fault;
    }
    return m_settings.QueryProperty(opcode, data, valueType);
}

DWORD WlanService::SetProperty(DWORD opcode, const std::vector<BYTE>& data) {
    std::lock_guard lock(m_mutex);
    if (const DWORD fault = TakeFaultLocked("WlanHostedNetworkSetProperty")) {
        return fault;
    }
    // The state is read before the change so SettleLocked can compare. Only a successful change of
    // the enable opcode settles. Example: an active network set to disabled reads unavailable, so
    // SettleLocked clears m_active, drops the peers and reports active to unavailable.
    const DWORD old = StateLocked();
    const DWORD error = m_settings.SetProperty(opcode, data);
    if (error == ERROR_SUCCESS && opcode == wlan_hosted_network_opcode_enable) {
        SettleLocked(old, wlan_hosted_network_reason_properties_change);
    }
    return error;
}

DWORD WlanService::QueryStatus(wlansvc::ServiceStatus& status) {
    std::lock_guard lock(m_mutex);
    if (const DWORD fault = TakeFaultLocked("WlanHostedNetworkQueryStatus")) {
        return fault;
    }
    // The peer list is rebuilt from m_peers in joining order, each peer reported as authenticated;
    // entries the caller's vector held before are discarded.
    status.state = StateLocked();
    status.ipDeviceId = m_settings.Adapter();
    std::memcpy(status.bssid, kBssid, 6);
    status.channelFrequency = m_active ? kChannelFrequency : 0;
    status.peers.clear();
    for (const Peer& peer : m_peers) {
        wlansvc::PeerStatus entry{};
        std::memcpy(entry.mac, peer.mac, 6);
        entry.authState = wlan_hosted_network_peer_state_authenticated;
        status.peers.push_back(entry);
    }
    return ERROR_SUCCESS;
}

DWORD WlanService::QuerySecondaryKey(wlansvc::SecondaryKey& key) {
    std::lock_guard lock(m_mutex);
    if (const DWORD fault = TakeFaultLocked("WlanHostedNetworkQuerySecondaryKey")) {
        return fault;
    }
    m_settings.QueryKey(key);
    return ERROR_SUCCESS;
}

DWORD WlanService::SetSecondaryKey(const wlansvc::SecondaryKey& key) {
    std::lock_guard lock(m_mutex);
    if (const DWORD fault = TakeFaultLocked("WlanHostedNetworkSetSecondaryKey")) {
        return fault;
    }
    return m_settings.SetKey(key);
}

DWORD WlanService::StartUsing() {
    std::lock_guard lock(m_mutex);
    if (const DWORD fault = TakeFaultLocked("WlanHostedNetworkStartUsing")) {
        return fault;
    }
    // An already active network is success without a second notification; unavailable (radio off
    // or disallowed) is ERROR_INVALID_STATE.
    const DWORD state = StateLocked();
    if (state == wlan_hosted_network_active) {
        return ERROR_SUCCESS;
    }
    if (state != wlan_hosted_network_idle) {
        return ERROR_INVALID_STATE;
    }
    // A service that was never configured configures itself on first use, as InitSettings would.
    if (const DWORD error = m_settings.Init()) {
        return error;
    }
    m_active = true;
    // Idle is named as the old state because only an idle network gets this far.
    BroadcastLocked(service::StateChange(wlan_hosted_network_idle, wlan_hosted_network_active,
                                         wlan_hosted_network_reason_user_action));
    return ERROR_SUCCESS;
}

DWORD WlanService::StopUsing() {
    return Stop("WlanHostedNetworkStopUsing");
}

DWORD WlanService::ForceStop() {
    return Stop("WlanHostedNetworkForceStop");
}

// A plain stop and a forced one end the same way here: the simulated radio has nobody to ask for permission.
DWORD WlanService::Stop(std::string_view call) {
    std::lock_guard lock(m_mutex);
    if (const DWORD fault = TakeFaultLocked(call)) {
        return fault;
    }
    // Stopping a network that isn't active is refused, unlike StartUsing on an active one, which
    // succeeds.
    if (!m_active) {
        return ERROR_INVALID_STATE;
    }
    m_active = false;
    // With the radio on and the network allowed, this reports active to idle; the settle also
    // drops every peer and all usage counters.
    SettleLocked(wlan_hosted_network_active, wlan_hosted_network_reason_user_action);
    return ERROR_SUCCESS;
}

// The locking form of TakeFaultLocked for callers outside the service's own methods; a
// once-failure is used up here as well.
DWORD WlanService::TakeFault(std::string_view call) {
    std::lock_guard lock(m_mutex);
    return TakeFaultLocked(call);
}

DWORD WlanService::Join(const BYTE mac[6], const std::string& ip, const std::string& hostName) {
    std::lock_guard lock(m_mutex);
    // The checks run in a fixed order: parameters, active network, duplicates, block list,
    // capacity. An empty IP or host name is allowed and skips its check.
    if ((!ip.empty() && !IsIpv4(ip)) || (!hostName.empty() && !IsHostName(hostName))) {
        return ERROR_INVALID_PARAMETER;
    }
    if (!m_active) {
        return ERROR_INVALID_STATE;
    }
    for (const Peer& peer : m_peers) {
        // A duplicate is a matching MAC, or a matching IP when one is given; peers without an IP
        // never clash on it.
        if (std::memcmp(peer.mac, mac, 6) == 0 || (!ip.empty() && peer.ip == ip)) {
            return kErrorAlreadyExists;
        }
    }
    wlansvc::MacAddress address{};
    std::memcpy(address.data(), mac, 6);
    if (m_blocked.Contains(address)) {
        return ERROR_ACCESS_DENIED;
    }
    // A blocked address is refused before fullness is checked. Example: with MaxPeers() at 8 and 8
    // joined, a ninth unblocked client gets ERROR_BUSY.
    if (m_peers.size() >= m_settings.MaxPeers()) {
        return ERROR_BUSY;
    }
    Peer peer{};
    std::memcpy(peer.mac, mac, 6);
    peer.ip = ip;
    peer.hostName = hostName;
    // Compared with the last ARP flush, so a client that joins after a flush appears in ArpTable
    // at once.
    peer.joined = std::chrono::steady_clock::now();
    m_peers.push_back(peer);
    BroadcastLocked(service::PeerChange(mac, wlan_hosted_network_peer_state_invalid,
                                        wlan_hosted_network_peer_state_authenticated,
                                        wlan_hosted_network_reason_peer_arrived));
    return ERROR_SUCCESS;
}

DWORD WlanService::Leave(const BYTE mac[6]) {
    std::lock_guard lock(m_mutex);
    return LeaveLocked(mac) ? ERROR_SUCCESS : ERROR_NOT_FOUND;
}

// Returns right after the erase, so the invalidated iterator is never advanced. The peer's usage
// counters stay; only SettleLocked ending the network drops them.
bool WlanService::LeaveLocked(const BYTE mac[6]) {
    for (auto it = m_peers.begin(); it != m_peers.end(); ++it) {
        if (std::memcmp(it->mac, mac, 6) == 0) {
            m_peers.erase(it);
            BroadcastLocked(service::PeerChange(mac, wlan_hosted_network_peer_state_authenticated,
                                                wlan_hosted_network_peer_state_invalid,
                                                wlan_hosted_network_reason_peer_departed));
            return true;
        }
    }
    return false;
}

DWORD WlanService::AddTraffic(const BYTE mac[6], std::uint64_t received, std::uint64_t sent) {
    std::lock_guard lock(m_mutex);
    // Counting needs a connected peer, but the entry is found by MAC in m_usage, so a client that
    // left and rejoined adds to the same entry while the network lasts. Example: 100/50 and then
    // 20/5 give received 120 and sent 55.
    const bool connected = std::any_of(m_peers.begin(), m_peers.end(),
                                       [&](const Peer& peer) { return std::memcmp(peer.mac, mac, 6) == 0; });
    if (!connected) {
        return ERROR_NOT_FOUND;
    }
    auto it = std::find_if(m_usage.begin(), m_usage.end(), [&](const wlansvc::DeviceCounters& device) {
        return std::memcmp(device.mac.data(), mac, 6) == 0;
    });
    if (it == m_usage.end()) {
        wlansvc::DeviceCounters device;
        std::memcpy(device.mac.data(), mac, 6);
        it = m_usage.insert(m_usage.end(), device);
    }
    it->received += received;
    it->sent += sent;
    return ERROR_SUCCESS;
}

DWORD WlanService::QueryUsage(std::vector<wlansvc::DeviceCounters>& usage) {
    std::lock_guard lock(m_mutex);
    // Emptied before the fault check, so a failed call never leaves stale entries in the caller's
    // vector.
    usage.clear();
    if (const DWORD fault = TakeFaultLocked("QueryUsage")) {
        return fault;
    }
    usage = m_usage;
    return ERROR_SUCCESS;
}

DWORD WlanService::Kick(const wlansvc::MacAddress& mac) {
    std::lock_guard lock(m_mutex);
    if (const DWORD fault = TakeFaultLocked("Kick")) {
        return fault;
    }
    return LeaveLocked(mac.data()) ? ERROR_SUCCESS : ERROR_NOT_FOUND;
}

DWORD WlanService::Block(const wlansvc::MacAddress& mac) {
    std::lock_guard lock(m_mutex);
    if (const DWORD fault = TakeFaultLocked("Block")) {
        return fault;
    }
    // Kept in the file first: once the client is sent off, it must not come back after a restart.
    if (const DWORD error = m_blocked.Add(mac)) {
        return error;
    }
    // Its result is ignored: blocking a client that is not connected still succeeds.
    LeaveLocked(mac.data());
    return ERROR_SUCCESS;
}

DWORD WlanService::Unblock(const wlansvc::MacAddress& mac) {
    std::lock_guard lock(m_mutex);
    if (const DWORD fault = TakeFaultLocked("Unblock")) {
        return fault;
    }
    return m_blocked.Remove(mac);
}

DWORD WlanService::QueryBlocked(std::vector<wlansvc::MacAddress>& blocked) {
    std::lock_guard lock(m_mutex);
    // No failure can be armed here: the program asks this to learn whether the service knows about single
    // devices at all, and must not use up a failure armed for a test's later call.
    blocked = m_blocked.Macs();
    return ERROR_SUCCESS;
}

// Switching the radio off ends an active network through SettleLocked; switching it on only brings
// back idle and never restarts the network. Setting the value it already has broadcasts nothing,
// since the state stays the same.
void WlanService::SetRadio(bool on) {
    std::lock_guard lock(m_mutex);
    const DWORD old = StateLocked();
    m_radioOn = on;
    SettleLocked(old, on ? wlan_hosted_network_reason_interface_available
                         : wlan_hosted_network_reason_interface_unavailable);
}

// No failure can be armed for this call; a settings error returns before any settle, so the state
// is unchanged.
DWORD WlanService::SetEnabled(bool enabled) {
    std::lock_guard lock(m_mutex);
    const DWORD old = StateLocked();
    if (const DWORD error = m_settings.SetEnabled(enabled)) {
        return error;
    }
    SettleLocked(old, wlan_hosted_network_reason_properties_change);
    return ERROR_SUCCESS;
}

DWORD WlanService::SetFault(const std::string& call, DWORD code, FaultMode mode) {
    constexpr DWORD kNotEnoughQuota = 1816; // ERROR_NOT_ENOUGH_QUOTA
    std::lock_guard lock(m_mutex);
    // Re-arming a call already in the map is allowed even at the limit, since it replaces its
    // entry without growing the map. Example: with 64 calls armed, a new name is refused, but
    // changing the code or mode of an armed one succeeds.
    if (m_faults.size() >= kMaxFaults && m_faults.find(call) == m_faults.end()) {
        return kNotEnoughQuota;
    }
    m_faults[call] = Fault{code, mode};
    return ERROR_SUCCESS;
}

void WlanService::ClearFault(std::string_view call) {
    std::lock_guard lock(m_mutex);
    // Clearing a name that is not armed does nothing.
    if (call.empty()) {
        m_faults.clear();
    } else if (const auto it = m_faults.find(call); it != m_faults.end()) {
        m_faults.erase(it);
    }
}

// Sends the bytes as given, with no change of state and no fault check.
void WlanService::SendRaw(DWORD source, DWORD code, const std::vector<BYTE>& data) {
    std::lock_guard lock(m_mutex);
    BroadcastLocked(wlansvc::Notification{source, code, data});
}

DWORD WlanService::Reset() {
    std::lock_guard lock(m_mutex);
    const DWORD old = StateLocked();
    DWORD error = m_settings.Reset();
    // Both stores are reset even when the first one fails; the settings' error is returned first,
    // and the block list's error only when the settings reset succeeded.
    if (const DWORD cleared = m_blocked.Clear(); error == ERROR_SUCCESS) {
        error = cleared;
    }
    // The listeners and m_arpDelay survive a reset; the peers and counters go in SettleLocked,
    // because m_active is now false.
    m_radioOn = true;
    m_active = false;
    m_faults.clear();
    m_arpFlushed.reset();
    SettleLocked(old, wlan_hosted_network_reason_service_available_on_virtual_station);
    return error;
}

// Clients without an IP are never listed. A client is hidden only if it joined at or before the
// last flush and the delay has not yet passed. Example: after a flush at t with 30 ms, a client
// joined before t is missing until t+30 ms, and one joining at t+10 ms shows at once.
std::vector<ArpEntry> WlanService::ArpTable() {
    std::lock_guard lock(m_mutex);
    const auto now = std::chrono::steady_clock::now();
    std::vector<ArpEntry> table;
    for (const Peer& peer : m_peers) {
        if (peer.ip.empty()) {
            continue;
        }
        // A client's entry comes back after a flush once it talks again, which the delay stands for.
        if (m_arpFlushed && peer.joined <= *m_arpFlushed && now < *m_arpFlushed + m_arpDelay) {
            continue;
        }
        ArpEntry entry{peer.ip, {}, "dynamic"};
        std::memcpy(entry.mac, peer.mac, 6);
        table.push_back(entry);
    }
    return table;
}

void WlanService::FlushArp() {
    std::lock_guard lock(m_mutex);
    // Only the latest flush is kept, so a second flush restarts the wait for every client that
    // joined before it.
    m_arpFlushed = std::chrono::steady_clock::now();
}

void WlanService::SetArpDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(m_mutex);
    m_arpDelay = delay;
}

std::optional<std::string> WlanService::ResolveName(std::string_view ip) {
    std::lock_guard lock(m_mutex);
    for (const Peer& peer : m_peers) {
        // Because a non-empty peer IP must match, an empty argument never resolves; a matching
        // peer without a name is skipped.
        if (!peer.ip.empty() && peer.ip == ip && !peer.hostName.empty()) {
            return peer.hostName;
        }
    }
    return std::nullopt;
}

std::string WlanService::Describe() {
    std::lock_guard lock(m_mutex);
    std::ostringstream out;
    // The settings lines come from m_settings.Describe(), and the adapter line follows them with
    // no separator of its own.
    out << "state=" << HostedNetworkStateName(StateLocked()) << '\n'
        << "radio=" << (m_radioOn ? "on" : "off") << '\n'
        << m_settings.Describe() << "adapter=" << GuidToString(m_settings.Adapter()) << '\n'
        << "arp_delay_ms=" << m_arpDelay.count() << '\n'
        << "peers=" << m_peers.size() << '\n';
    for (const Peer& peer : m_peers) {
        out << "peer=" << FormatMac(peer.mac) << " ip=" << (peer.ip.empty() ? "-" : peer.ip)
            << " name=" << (peer.hostName.empty() ? "-" : peer.hostName) << '\n';
    }
    for (const wlansvc::DeviceCounters& device : m_usage) {
        out << "usage=" << FormatMac(device.mac.data()) << " received=" << device.received
            << " sent=" << device.sent << '\n';
    }
    for (const wlansvc::MacAddress& mac : m_blocked.Macs()) {
        out << "blocked=" << FormatMac(mac.data()) << '\n';
    }
    for (const auto& [call, fault] : m_faults) {
        out << "fault=" << call << ' ' << fault.code << ' '
            << (fault.mode == FaultMode::Once ? "once" : "always") << '\n';
    }
    return out.str();
}

// Called with m_mutex held. An Always failure fails every call until cleared; a Once failure fails
// the next call only. The transparent comparator lets a string_view find the entry without
// building a string.
DWORD WlanService::TakeFaultLocked(std::string_view call) {
    const auto it = m_faults.find(call);
    if (it == m_faults.end()) {
        return ERROR_SUCCESS;
    }
    const DWORD code = it->second.code;
    if (it->second.mode == FaultMode::Once) {
        m_faults.erase(it);
    }
    return code;
}

bool WlanService::IsActive() {
    std::lock_guard lock(m_mutex);
    return StateLocked() == wlan_hosted_network_active;
}

// Unavailable takes precedence over the active flag: a radio that is off or a disallowed network
// reads as unavailable whatever m_active holds.
DWORD WlanService::StateLocked() const {
    if (!m_radioOn || !m_settings.Enabled()) {
        return wlan_hosted_network_unavailable;
    }
    return m_active ? wlan_hosted_network_active : wlan_hosted_network_idle;
}

// Listeners run in id order, which is the order they were added, with m_mutex held; one that calls
// back into this service would lock the same non-recursive std::mutex again.
void WlanService::BroadcastLocked(const wlansvc::Notification& notification) {
    for (auto& [id, listener] : m_listeners) {
        listener(notification);
    }
}

// Example: an active network with two peers and SetRadio(false) clears m_active, empties the peers
// and counters, and sends one notification, active to unavailable with the interface-unavailable
// reason.
void WlanService::SettleLocked(DWORD oldState, DWORD reason) {
    if (m_active && (!m_radioOn || !m_settings.Enabled())) {
        m_active = false;
    }
    // The end of the network is reported as its one state change; its peers go with it unannounced, as
    // the receiver empties its own table when it sees the network leave the active state.
    if (!m_active) {
        m_peers.clear();
        m_usage.clear();
    }
    const DWORD newState = StateLocked();
    // Nothing is sent when the state is unchanged, for example when a network is disabled while
    // the radio is already off.
    if (newState != oldState) {
        BroadcastLocked(service::StateChange(oldState, newState, reason));
    }
}

} // namespace pondwick::sim
