// The simulated wireless service's behaviour.
#include "sim/wlan/WlanService.h"

#include "platform/win/errors.h"
#include "platform/wlansvc/wlanapi.h"
#include "sim/common/SimPaths.h"
#include "sim/wlan/Text.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace pondwick::sim {

namespace {

constexpr BYTE kBssid[6] = {0x02, 0x50, 0x57, 0x00, 0x00, 0x01};
constexpr ULONG kChannelFrequency = 2437000; // kHz, channel 6

PersistentSettings FreshSettings() {
    PersistentSettings settings;
    settings.maxPeers = kDefaultMaxPeers;
    settings.enabled = true;
    settings.adapterGuid = kHostedAdapterGuid;
    return settings;
}

bool IsPrintable(const std::vector<BYTE>& bytes) {
    for (const BYTE b : bytes) {
        if (b < 0x20 || b > 0x7E) {
            return false;
        }
    }
    return true;
}

template <typename Record>
std::vector<BYTE> Bytes(const Record& record) {
    const auto* p = reinterpret_cast<const BYTE*>(&record);
    return std::vector<BYTE>(p, p + sizeof record);
}

} // namespace

WlanService::WlanService(std::string stateFile)
    : m_stateFile(std::move(stateFile)), m_settings(FreshSettings()) {
    if (!m_stateFile.empty()) {
        if (auto loaded = LoadSettings(m_stateFile)) {
            m_settings = *loaded;
        }
    }
}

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
    if (const DWORD fault = TakeFaultLocked("WlanHostedNetworkInitSettings")) {
        return fault;
    }
    if (!m_settings.name.empty()) {
        return ERROR_SUCCESS;
    }
    m_settings.name.assign(kInitialName.begin(), kInitialName.end());
    if (const DWORD error = SaveLocked()) {
        m_settings.name.clear();
        return error;
    }
    return ERROR_SUCCESS;
}

DWORD WlanService::QueryProperty(DWORD opcode, std::vector<BYTE>& data, DWORD& valueType) {
    std::lock_guard lock(m_mutex);
    if (const DWORD fault = TakeFaultLocked("WlanHostedNetworkQueryProperty")) {
        return fault;
    }
    valueType = wlan_opcode_value_type_set_by_user;
    switch (opcode) {
    case wlan_hosted_network_opcode_enable: {
        const BOOL enabled = m_settings.enabled ? TRUE : FALSE;
        data = Bytes(enabled);
        return ERROR_SUCCESS;
    }
    case wlan_hosted_network_opcode_connection_settings: {
        WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS settings{};
        settings.hostedNetworkSSID.uSSIDLength = static_cast<ULONG>(m_settings.name.size());
        // A fresh service has no name yet, and an empty string may hand out a null pointer.
        std::copy(m_settings.name.begin(), m_settings.name.end(), settings.hostedNetworkSSID.ucSSID);
        settings.dwMaxNumberOfPeers = m_settings.maxPeers;
        data = Bytes(settings);
        return ERROR_SUCCESS;
    }
    case wlan_hosted_network_opcode_security_settings: {
        const WLAN_HOSTED_NETWORK_SECURITY_SETTINGS security{DOT11_AUTH_ALGO_RSNA_PSK,
                                                             DOT11_CIPHER_ALGO_CCMP};
        data = Bytes(security);
        valueType = wlan_opcode_value_type_query_only;
        return ERROR_SUCCESS;
    }
    case wlan_hosted_network_opcode_station_profile:
        return ERROR_NOT_SUPPORTED;
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

DWORD WlanService::SetProperty(DWORD opcode, const std::vector<BYTE>& data) {
    std::unique_lock lock(m_mutex);
    if (const DWORD fault = TakeFaultLocked("WlanHostedNetworkSetProperty")) {
        return fault;
    }
    switch (opcode) {
    case wlan_hosted_network_opcode_connection_settings: {
        WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS settings;
        if (data.size() != sizeof settings) {
            return ERROR_INVALID_PARAMETER;
        }
        std::memcpy(&settings, data.data(), sizeof settings);
        const ULONG length = settings.hostedNetworkSSID.uSSIDLength;
        if (length < 1 || length > 32 || settings.dwMaxNumberOfPeers < kMinPeers ||
            settings.dwMaxNumberOfPeers > kMaxPeers) {
            return ERROR_INVALID_PARAMETER;
        }
        const PersistentSettings kept = m_settings;
        m_settings.name.assign(settings.hostedNetworkSSID.ucSSID, settings.hostedNetworkSSID.ucSSID + length);
        m_settings.maxPeers = settings.dwMaxNumberOfPeers;
        if (const DWORD error = SaveLocked()) {
            m_settings = kept;
            return error;
        }
        return ERROR_SUCCESS;
    }
    case wlan_hosted_network_opcode_enable: {
        BOOL enabled;
        if (data.size() != sizeof enabled) {
            return ERROR_INVALID_PARAMETER;
        }
        std::memcpy(&enabled, data.data(), sizeof enabled);
        lock.unlock();
        return SetEnabled(enabled != FALSE);
    }
    case wlan_hosted_network_opcode_security_settings:
    case wlan_hosted_network_opcode_station_profile:
        return ERROR_NOT_SUPPORTED;
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

DWORD WlanService::QueryStatus(wlansvc::ServiceStatus& status) {
    std::lock_guard lock(m_mutex);
    if (const DWORD fault = TakeFaultLocked("WlanHostedNetworkQueryStatus")) {
        return fault;
    }
    status.state = StateLocked();
    status.ipDeviceId = m_settings.adapterGuid;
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
    key.data = m_settings.key;
    key.passphrase = !m_settings.key.empty() && m_settings.keyIsPassphrase;
    key.persistent = !m_settings.key.empty() && m_keyPersistent;
    return ERROR_SUCCESS;
}

DWORD WlanService::SetSecondaryKey(const wlansvc::SecondaryKey& key) {
    std::lock_guard lock(m_mutex);
    if (const DWORD fault = TakeFaultLocked("WlanHostedNetworkSetSecondaryKey")) {
        return fault;
    }
    // A passphrase is 8 to 63 bytes and its terminating zero; a binary key is 32 bytes.
    if (key.passphrase) {
        const std::size_t length = key.data.size();
        if (length < 9 || length > 64 || key.data.back() != 0 ||
            std::memchr(key.data.data(), 0, length - 1) != nullptr) {
            return ERROR_INVALID_PARAMETER;
        }
    } else if (key.data.size() != 32) {
        return ERROR_INVALID_PARAMETER;
    }
    const PersistentSettings kept = m_settings;
    const bool keptPersistent = m_keyPersistent;
    m_settings.key = key.data;
    m_settings.keyIsPassphrase = key.passphrase;
    m_keyPersistent = key.persistent;
    if (const DWORD error = SaveLocked()) {
        m_settings = kept;
        m_keyPersistent = keptPersistent;
        return error;
    }
    return ERROR_SUCCESS;
}

DWORD WlanService::StartUsing() {
    std::lock_guard lock(m_mutex);
    if (const DWORD fault = TakeFaultLocked("WlanHostedNetworkStartUsing")) {
        return fault;
    }
    const DWORD state = StateLocked();
    if (state == wlan_hosted_network_active) {
        return ERROR_SUCCESS;
    }
    if (state != wlan_hosted_network_idle) {
        return ERROR_INVALID_STATE;
    }
    // A service that was never configured configures itself on first use, as InitSettings would.
    if (m_settings.name.empty()) {
        m_settings.name.assign(kInitialName.begin(), kInitialName.end());
        if (const DWORD error = SaveLocked()) {
            m_settings.name.clear();
            return error;
        }
    }
    m_active = true;
    SendStateChangeLocked(wlan_hosted_network_idle, wlan_hosted_network_active,
                          wlan_hosted_network_reason_user_action);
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
    if (!m_active) {
        return ERROR_INVALID_STATE;
    }
    m_active = false;
    SettleLocked(wlan_hosted_network_active, wlan_hosted_network_reason_user_action);
    return ERROR_SUCCESS;
}

DWORD WlanService::TakeFault(std::string_view call) {
    std::lock_guard lock(m_mutex);
    return TakeFaultLocked(call);
}

DWORD WlanService::Join(const BYTE mac[6], const std::string& ip, const std::string& hostName) {
    std::lock_guard lock(m_mutex);
    if ((!ip.empty() && !IsIpv4(ip)) || (!hostName.empty() && !IsHostName(hostName))) {
        return ERROR_INVALID_PARAMETER;
    }
    if (!m_active) {
        return ERROR_INVALID_STATE;
    }
    for (const Peer& peer : m_peers) {
        if (std::memcmp(peer.mac, mac, 6) == 0 || (!ip.empty() && peer.ip == ip)) {
            return kErrorAlreadyExists;
        }
    }
    if (m_peers.size() >= m_settings.maxPeers) {
        return ERROR_BUSY;
    }
    Peer peer{};
    std::memcpy(peer.mac, mac, 6);
    peer.ip = ip;
    peer.hostName = hostName;
    peer.joined = std::chrono::steady_clock::now();
    m_peers.push_back(peer);
    SendPeerChangeLocked(mac, wlan_hosted_network_peer_state_invalid,
                         wlan_hosted_network_peer_state_authenticated,
                         wlan_hosted_network_reason_peer_arrived);
    return ERROR_SUCCESS;
}

DWORD WlanService::Leave(const BYTE mac[6]) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_peers.begin(); it != m_peers.end(); ++it) {
        if (std::memcmp(it->mac, mac, 6) == 0) {
            m_peers.erase(it);
            SendPeerChangeLocked(mac, wlan_hosted_network_peer_state_authenticated,
                                 wlan_hosted_network_peer_state_invalid,
                                 wlan_hosted_network_reason_peer_departed);
            return ERROR_SUCCESS;
        }
    }
    return ERROR_NOT_FOUND;
}

void WlanService::SetRadio(bool on) {
    std::lock_guard lock(m_mutex);
    const DWORD old = StateLocked();
    m_radioOn = on;
    SettleLocked(old, on ? wlan_hosted_network_reason_interface_available
                         : wlan_hosted_network_reason_interface_unavailable);
}

DWORD WlanService::SetEnabled(bool enabled) {
    std::lock_guard lock(m_mutex);
    const DWORD old = StateLocked();
    const bool kept = m_settings.enabled;
    m_settings.enabled = enabled;
    if (const DWORD error = SaveLocked()) {
        m_settings.enabled = kept;
        return error;
    }
    SettleLocked(old, wlan_hosted_network_reason_properties_change);
    return ERROR_SUCCESS;
}

DWORD WlanService::SetFault(const std::string& call, DWORD code, FaultMode mode) {
    constexpr DWORD kNotEnoughQuota = 1816; // ERROR_NOT_ENOUGH_QUOTA
    std::lock_guard lock(m_mutex);
    if (m_faults.size() >= kMaxFaults && m_faults.find(call) == m_faults.end()) {
        return kNotEnoughQuota;
    }
    m_faults[call] = Fault{code, mode};
    return ERROR_SUCCESS;
}

void WlanService::ClearFault(std::string_view call) {
    std::lock_guard lock(m_mutex);
    if (call.empty()) {
        m_faults.clear();
    } else if (const auto it = m_faults.find(call); it != m_faults.end()) {
        m_faults.erase(it);
    }
}

void WlanService::SendRaw(DWORD source, DWORD code, const std::vector<BYTE>& data) {
    std::lock_guard lock(m_mutex);
    const wlansvc::Notification notification{source, code, data};
    for (auto& [id, listener] : m_listeners) {
        listener(notification);
    }
}

DWORD WlanService::Reset() {
    std::lock_guard lock(m_mutex);
    const DWORD old = StateLocked();
    m_settings = FreshSettings();
    m_keyPersistent = true;
    m_radioOn = true;
    m_active = false;
    m_faults.clear();
    m_arpFlushed.reset();
    const DWORD error = SaveLocked();
    SettleLocked(old, wlan_hosted_network_reason_service_available_on_virtual_station);
    return error;
}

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
    m_arpFlushed = std::chrono::steady_clock::now();
}

void WlanService::SetArpDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(m_mutex);
    m_arpDelay = delay;
}

std::optional<std::string> WlanService::ResolveName(std::string_view ip) {
    std::lock_guard lock(m_mutex);
    for (const Peer& peer : m_peers) {
        if (!peer.ip.empty() && peer.ip == ip && !peer.hostName.empty()) {
            return peer.hostName;
        }
    }
    return std::nullopt;
}

std::string WlanService::Describe() {
    std::lock_guard lock(m_mutex);
    std::ostringstream out;
    out << "state=" << HostedNetworkStateName(StateLocked()) << '\n'
        << "radio=" << (m_radioOn ? "on" : "off") << '\n'
        << "enabled=" << (m_settings.enabled ? 1 : 0) << '\n';
    if (IsPrintable(m_settings.name)) {
        out << "name=" << std::string(m_settings.name.begin(), m_settings.name.end()) << '\n';
    }
    out << "name_hex=" << HexEncode(m_settings.name) << '\n'
        << "max_peers=" << m_settings.maxPeers << '\n'
        << "key="
        << (m_settings.key.empty()       ? "none"
            : m_settings.keyIsPassphrase ? "passphrase"
                                         : "binary");
    if (!m_settings.key.empty()) {
        out << (m_keyPersistent ? " persistent" : " temporary");
    }
    out << '\n'
        << "adapter=" << GuidToString(m_settings.adapterGuid) << '\n'
        << "arp_delay_ms=" << m_arpDelay.count() << '\n'
        << "peers=" << m_peers.size() << '\n';
    for (const Peer& peer : m_peers) {
        out << "peer=" << FormatMac(peer.mac) << " ip=" << (peer.ip.empty() ? "-" : peer.ip)
            << " name=" << (peer.hostName.empty() ? "-" : peer.hostName) << '\n';
    }
    for (const auto& [call, fault] : m_faults) {
        out << "fault=" << call << ' ' << fault.code << ' '
            << (fault.mode == FaultMode::Once ? "once" : "always") << '\n';
    }
    return out.str();
}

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

DWORD WlanService::StateLocked() const {
    if (!m_radioOn || !m_settings.enabled) {
        return wlan_hosted_network_unavailable;
    }
    return m_active ? wlan_hosted_network_active : wlan_hosted_network_idle;
}

DWORD WlanService::SaveLocked() {
    if (m_stateFile.empty()) {
        return ERROR_SUCCESS;
    }
    PersistentSettings stored = m_settings;
    if (!m_keyPersistent) {
        stored.key.clear();
    }
    return SaveSettings(m_stateFile, stored) ? ERROR_SUCCESS : kErrorWriteFault;
}

void WlanService::BroadcastLocked(DWORD code, std::vector<BYTE> data) {
    const wlansvc::Notification notification{WLAN_NOTIFICATION_SOURCE_HNWK, code, std::move(data)};
    for (auto& [id, listener] : m_listeners) {
        listener(notification);
    }
}

void WlanService::SendStateChangeLocked(DWORD oldState, DWORD newState, DWORD reason) {
    const WLAN_HOSTED_NETWORK_STATE_CHANGE change{static_cast<WLAN_HOSTED_NETWORK_STATE>(oldState),
                                                  static_cast<WLAN_HOSTED_NETWORK_STATE>(newState),
                                                  static_cast<WLAN_HOSTED_NETWORK_REASON>(reason)};
    BroadcastLocked(wlan_hosted_network_state_change, Bytes(change));
}

void WlanService::SendPeerChangeLocked(const BYTE mac[6], DWORD oldAuth, DWORD newAuth, DWORD reason) {
    WLAN_HOSTED_NETWORK_DATA_PEER_STATE_CHANGE change{};
    std::memcpy(change.OldState.PeerMacAddress, mac, 6);
    change.OldState.PeerAuthState = static_cast<WLAN_HOSTED_NETWORK_PEER_AUTH_STATE>(oldAuth);
    change.NewState = change.OldState;
    change.NewState.PeerAuthState = static_cast<WLAN_HOSTED_NETWORK_PEER_AUTH_STATE>(newAuth);
    change.PeerStateChangeReason = static_cast<WLAN_HOSTED_NETWORK_REASON>(reason);
    BroadcastLocked(wlan_hosted_network_peer_state_change, Bytes(change));
}

void WlanService::SettleLocked(DWORD oldState, DWORD reason) {
    if (m_active && (!m_radioOn || !m_settings.enabled)) {
        m_active = false;
    }
    // The end of the network is reported as its one state change; its peers go with it unannounced, as
    // the receiver empties its own table when it sees the network leave the active state.
    if (!m_active) {
        m_peers.clear();
    }
    const DWORD newState = StateLocked();
    if (newState != oldState) {
        SendStateChangeLocked(oldState, newState, reason);
    }
}

} // namespace pondwick::sim
