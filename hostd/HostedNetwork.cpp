/*
 * Runs hostapd for the hosted network behind the service's request methods. Start builds hostapd's
 * configuration from the stored settings and the config file, takes the interface from
 * NetworkManager, spawns hostapd and waits until it reports state=ENABLED. Two control connections
 * are kept: m_events is attached and receives events, and m_control carries requests and the
 * station walks. Poll reaps a hostapd that ended and, every kRenewEvery, renews the attachment and
 * resyncs the peers. State is derived from m_available, m_radioBlocked, the enabled setting and
 * m_active. Every change goes out through m_notify, and m_peers is emptied whenever no network
 * runs.
 */
#include "hostd/HostedNetwork.h"

#include "hostd/ChannelChoice.h"
#include "hostd/HostapdConfig.h"
#include "hostd/Interfaces.h"
#include "hostd/Log.h"
#include "hostd/Process.h"
#include "hostd/ProcessWatch.h"
#include "hostd/RuntimeFiles.h"
#include "platform/win/errors.h"
#include "platform/wlansvc/wlanapi.h"
#include "service/BlockList.h"
#include "service/Notifications.h"
#include "service/PrivateFile.h"
#include "service/Text.h"

#include <chrono>
#include <cstring>
#include <sstream>
#include <unistd.h>

namespace pondwick::hostd {

namespace {

// The limit for hostapd to report state=ENABLED, counted from just before the spawn, so it also
// covers the control socket appearing.
constexpr int kReadyTimeoutMs = 8000;
// How often hostapd is asked to keep sending events, and its stations read. Each is a few datagrams on the
// machine; more often would only cost the service's one thread more waiting on a stalled hostapd.
constexpr auto kRenewEvery = std::chrono::seconds(2);
// The limit on each request made while the network runs: renewals, station walks,
// deauthentications and deny-list changes.
constexpr int kRenewTimeoutMs = 500;

} // namespace

HostedNetwork::HostedNetwork(const Config& config, Notify notify)
    : m_config(config), m_notify(std::move(notify)), m_settings(config.stateFile) {
    // An empty interface= means the first wireless interface found. Finding none leaves
    // m_interface empty, and OnLinkChange may adopt one later.
    m_interface = config.interface.empty() ? FirstWirelessInterface() : config.interface;
    m_available = !m_interface.empty() && InterfaceExists(m_interface);
    if (m_interface.empty()) {
        Log("no wireless interface found; set interface= in the config file");
    } else if (!m_available) {
        Log("the interface %s does not exist; the hosted network is unavailable until it appears",
            m_interface.c_str());
    }
    // This only logs. Start searches for hostapd again each time it runs.
    if (FindProgram(config.hostapd, "hostapd").empty()) {
        Log("hostapd is not installed (Debian package hostapd); the hosted network cannot start");
    }
}

HostedNetwork::~HostedNetwork() {
    Shutdown();
}

GUID HostedNetwork::AdapterGuid() const {
    return InterfaceGuid(m_interface);
}

// Unavailable takes precedence over everything else. For example, an existing interface with an
// unblocked radio and enabled settings is idle until Start sets m_active.
DWORD HostedNetwork::State() const {
    if (!m_available || m_radioBlocked || !m_settings.Enabled()) {
        return wlan_hosted_network_unavailable;
    }
    return m_active ? wlan_hosted_network_active : wlan_hosted_network_idle;
}

std::optional<std::string> HostedNetwork::Handle(const std::vector<std::string>& w) {
    if (w.size() == 1 && w[0] == "STATUS") {
        return "OK\n" + Describe();
    }
    return service::HandleRequest(*this, w);
}

DWORD HostedNetwork::OpenClient() {
    return ERROR_SUCCESS;
}

DWORD HostedNetwork::RegisterNotification(DWORD) {
    return ERROR_SUCCESS;
}

DWORD HostedNetwork::InitSettings() {
    return m_settings.Init();
}

DWORD HostedNetwork::QueryProperty(DWORD opcode, std::vector<BYTE>& data, DWORD& valueType) {
    return m_settings.QueryProperty(opcode, data, valueType);
}

DWORD HostedNetwork::SetProperty(DWORD opcode, const std::vector<BYTE>& data) {
    // The state is read before the change so that Settle can notify only when it moves. Settle
    // runs whatever the error is; disabling the network, for example, stops hostapd there.
    const DWORD old = State();
    const DWORD error = m_settings.SetProperty(opcode, data);
    Settle(old, wlan_hosted_network_reason_properties_change);
    return error;
}

DWORD HostedNetwork::SetEnabled(bool enabled) {
    const DWORD old = State();
    const DWORD error = m_settings.SetEnabled(enabled);
    Settle(old, wlan_hosted_network_reason_properties_change);
    return error;
}

DWORD HostedNetwork::QueryStatus(wlansvc::ServiceStatus& status) {
    status.state = State();
    status.ipDeviceId = AdapterGuid();
    InterfaceMac(m_interface, status.bssid);
    // The channel's MHz figure multiplied by 1000. It is 0 while no network runs.
    status.channelFrequency = m_active ? ChannelMhz(m_channel) * 1000 : 0;
    status.peers.clear();
    for (const auto& peer : m_peers.Stations()) {
        wlansvc::PeerStatus entry{};
        std::memcpy(entry.mac, peer.data(), 6);
        // m_peers holds only stations that joined, so each one is reported as authenticated.
        entry.authState = wlan_hosted_network_peer_state_authenticated;
        status.peers.push_back(entry);
    }
    return ERROR_SUCCESS;
}

DWORD HostedNetwork::QuerySecondaryKey(wlansvc::SecondaryKey& key) {
    m_settings.QueryKey(key);
    return ERROR_SUCCESS;
}

DWORD HostedNetwork::SetSecondaryKey(const wlansvc::SecondaryKey& key) {
    // hostapd takes a passphrase as the rest of its line: only what WPA allows can go there unchanged.
    if (key.passphrase && !IsUsablePassphrase(key.data)) {
        return ERROR_INVALID_PARAMETER;
    }
    return m_settings.SetKey(key);
}

DWORD HostedNetwork::StartUsing() {
    return Start();
}

DWORD HostedNetwork::StopUsing() {
    return Stop();
}

DWORD HostedNetwork::ForceStop() {
    return Stop();
}

DWORD HostedNetwork::TakeFault(std::string_view) {
    return ERROR_SUCCESS;
}

DWORD HostedNetwork::Start() {
    const DWORD old = State();
    if (old == wlan_hosted_network_active) {
        return ERROR_SUCCESS;
    }
    if (old != wlan_hosted_network_idle) {
        Log("cannot start: %s", m_interface.empty() ? "no wireless interface"
                                : !m_available      ? "the interface is missing"
                                                    : "the hosted network is disallowed");
        return ERROR_INVALID_STATE;
    }
    m_hostapd = FindProgram(m_config.hostapd, "hostapd");
    if (m_hostapd.empty()) {
        Log("cannot start: hostapd is not installed (Debian package hostapd)");
        return ERROR_FILE_NOT_FOUND;
    }
    // The settings are initialized again so the properties read below are current.
    if (const DWORD error = m_settings.Init()) {
        return error;
    }
    std::vector<BYTE> data;
    DWORD type = 0;
    WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS connection{};
    // The stored connection settings must be exactly the size of the structure. Anything else is
    // an internal error rather than a partial read.
    if (m_settings.QueryProperty(wlan_hosted_network_opcode_connection_settings, data, type) !=
            ERROR_SUCCESS ||
        data.size() != sizeof connection) {
        return ERROR_INTERNAL_ERROR;
    }
    std::memcpy(&connection, data.data(), sizeof connection);
    wlansvc::SecondaryKey key;
    m_settings.QueryKey(key);

    HostapdSettings settings;
    settings.interface = m_interface;
    settings.driver = m_config.driver;
    settings.controlDir = ControlDir(m_config);
    // The SSID is copied with its stated length. HostapdConfigText rejects 0 or more than 32
    // bytes.
    settings.name.assign(connection.hostedNetworkSSID.ucSSID,
                         connection.hostedNetworkSSID.ucSSID + connection.hostedNetworkSSID.uSSIDLength);
    settings.maxPeers = connection.dwMaxNumberOfPeers;
    settings.key = key.data;
    settings.keyIsPassphrase = key.passphrase;
    settings.country = m_config.countryCode;
    settings.channel = m_config.channel;
    // Only the radio driver picks a channel against the other radios. The wired driver keeps the
    // configured value, which its file does not use.
    if (m_config.driver == "nl80211") {
        const ChannelChoice choice = ChooseChannel(ReadRadios(), m_interface, m_config.channel);
        Log("starting on %s: %s", m_interface.c_str(), choice.reason.c_str());
        settings.channel = choice.channel;
    }
    // Kept for QueryStatus, which reports the channel actually used.
    m_channel = settings.channel;
    settings.eapUserFile = m_config.eapUserFile;
    // The service's own list of blocked devices, which hostapd reads again at every start.
    if (const std::string denied = service::BlockFilePath(m_config.stateFile);
        access(denied.c_str(), R_OK) == 0) {
        settings.denyFile = denied;
    }
    std::string error;
    const std::string text = HostapdConfigText(settings, error);
    if (text.empty()) {
        Log("cannot start on %s: %s", m_interface.c_str(), error.c_str());
        return ERROR_BAD_CONFIGURATION;
    }
    if (!service::WritePrivateFile(HostapdConfigPath(m_config), text)) {
        Log("cannot write hostapd's configuration in %s", m_config.runtimeDir.c_str());
        return service::kErrorWriteFault;
    }
    // NetworkManager would take the interface back from hostapd: it leaves it alone while we run.
    m_nmcli = FindProgram(m_config.nmcli, "nmcli");
    // The interface is released only when nmcli is present, its state can be read, and it is not
    // already unmanaged. An interface that was unmanaged before is left as it was. m_nmReleased
    // and the marker file record the release, so EndHostapd can hand the interface back.
    if (!m_nmcli.empty()) {
        std::string state;
        if (Run({m_nmcli, "-g", "GENERAL.STATE", "device", "show", m_interface}, &state) == 0 &&
            state.find("unmanaged") == std::string::npos &&
            Run({m_nmcli, "device", "set", m_interface, "managed", "no"}) == 0) {
            m_nmReleased = true;
            service::WritePrivateFile(NmReleasedPath(m_config), m_interface + "\n");
            Log("NetworkManager leaves %s alone while the hosted network runs", m_interface.c_str());
        }
    }
    // Taken before the spawn, so the deadline includes hostapd's own start-up time.
    const auto started = std::chrono::steady_clock::now();
    m_pid = Spawn({m_hostapd, HostapdConfigPath(m_config)});
    if (m_pid < 0) {
        Log("cannot run %s", m_hostapd.c_str());
        // EndHostapd here undoes the NetworkManager release and removes the configuration file
        // written above.
        EndHostapd();
        return ERROR_FILE_NOT_FOUND;
    }
    WritePidFile(HostapdPidPath(m_config), m_pid);
    const std::string socketPath = settings.controlDir + "/" + m_interface;
    // Ready when hostapd says its interface is enabled. Until its control socket is there we look again
    // every few milliseconds; once we listen to its events, its AP-ENABLED (or its end) wakes us, and we ask
    // again every 100 ms in any case.
    const ProcessWatch watch(m_pid);
    const auto deadline = started + std::chrono::milliseconds(kReadyTimeoutMs);
    constexpr int kSocketLookMs = 2;
    bool ready = false;
    while (std::chrono::steady_clock::now() < deadline) {
        // A hostapd that has already exited, typically over its configuration, ends the wait at
        // once instead of running to the deadline.
        if (Reap(m_pid)) {
            m_pid = -1;
            Log("hostapd refused to run on %s with its configuration (see its messages above)",
                m_interface.c_str());
            EndHostapd();
            return ERROR_BAD_CONFIGURATION;
        }
        // The events connection must be both open and attached. A failed attempt is closed, so the
        // next pass starts afresh after a 2 ms wait.
        if (m_events.Fd() < 0 && !(m_events.Open(socketPath, ControlDir(m_config)) && m_events.Attach())) {
            m_events.Close();
            watch.Await(kSocketLookMs);
            continue;
        }
        // Asked after attaching, so that an enabling between the answer and the wait still wakes us.
        std::string reply;
        // The request connection is opened once and reused on later passes. Each STATUS request
        // has its own 500 ms limit within the overall deadline.
        if ((m_control.Fd() >= 0 || m_control.Open(socketPath, ControlDir(m_config))) &&
            m_control.Request("STATUS", reply, 500) && reply.find("state=ENABLED") != std::string::npos) {
            ready = true;
            break;
        }
        // Each wait ends by the 100 ms mark or by the deadline, whichever comes first.
        watch.AwaitUntil(
            std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(100)),
            m_events.Fd());
        // What hostapd said before it was enabled is of no use: the stations are asked for below.
        for (std::string event; m_events.ReceiveEvent(event);) {
        }
    }
    if (!ready) {
        Log("hostapd did not become ready on %s", m_interface.c_str());
        EndHostapd();
        return ERROR_BAD_CONFIGURATION;
    }
    // The state goes from idle straight to active, with a single notification.
    m_active = true;
    Log("hosted network started on %s", m_interface.c_str());
    SendState(old, wlan_hosted_network_active, wlan_hosted_network_reason_user_action);
    // Stations that authenticated between hostapd's start and our attaching are peers too.
    if (!Resync()) {
        Log("hostapd on %s did not list its stations", m_interface.c_str());
    }
    // The first renewal is due kRenewEvery after the network becomes ready.
    m_nextRenewal = std::chrono::steady_clock::now() + kRenewEvery;
    return ERROR_SUCCESS;
}

DWORD HostedNetwork::Stop() {
    // Only a running network can be stopped. Stopping an idle one is an invalid state, not a
    // no-op.
    if (!m_active) {
        return ERROR_INVALID_STATE;
    }
    const DWORD old = State();
    EndHostapd();
    m_active = false;
    m_peers.Clear();
    Log("hosted network stopped on %s", m_interface.c_str());
    SendState(old, State(), wlan_hosted_network_reason_user_action);
    return ERROR_SUCCESS;
}

void HostedNetwork::EndHostapd() {
    // With a process running, DETACH and TERMINATE are sent without checking their replies, and
    // Terminate then acts on the pid in any case.
    if (m_pid > 0) {
        std::string reply;
        m_events.Request("DETACH", reply, 500);
        m_control.Request("TERMINATE", reply, 500);
        Terminate(m_pid);
        m_pid = -1;
    }
    // Everything below runs even when no process ran, so this also cleans up after a Start that
    // failed partway.
    m_events.Close();
    m_control.Close();
    RemoveFile(HostapdPidPath(m_config));
    RemoveFile(HostapdConfigPath(m_config));
    if (m_nmReleased) {
        // The interface is handed back only if this instance took it. A failed hand-back is
        // logged, but the flag and the marker file are cleared regardless.
        if (Run({m_nmcli, "device", "set", m_interface, "managed", "yes"}) != 0) {
            Log("could not give %s back to NetworkManager", m_interface.c_str());
        }
        m_nmReleased = false;
        RemoveFile(NmReleasedPath(m_config));
    }
}

DWORD HostedNetwork::Deauthenticate(const StationAddress& address) {
    // Only a current peer can be sent off. A station that hostapd knows but that never became a
    // peer gives ERROR_NOT_FOUND.
    const auto& peers = m_peers.Stations();
    if (!m_active || std::find(peers.begin(), peers.end(), address) == peers.end()) {
        return ERROR_NOT_FOUND;
    }
    std::string reply;
    if (!m_control.Request("DEAUTHENTICATE " + HostapdAddress(address), reply, kRenewTimeoutMs) ||
        reply.rfind("OK", 0) != 0) {
        Log("hostapd on %s did not send %s off", m_interface.c_str(), HostapdAddress(address).c_str());
        return ERROR_GEN_FAILURE;
    }
    return ERROR_SUCCESS;
}

bool HostedNetwork::SetDenied(const StationAddress& address, bool denied) {
    // With no hostapd running there is nothing to update. Start passes the block file to hostapd
    // at its next run.
    if (m_pid <= 0) {
        return true;
    }
    std::string reply;
    const std::string request =
        std::string("DENY_ACL ") + (denied ? "ADD_MAC " : "DEL_MAC ") + HostapdAddress(address);
    if (!m_control.Request(request, reply, kRenewTimeoutMs) || reply.rfind("OK", 0) != 0) {
        Log("hostapd on %s did not take %s", m_interface.c_str(), request.c_str());
        return false;
    }
    // Not every driver has hostapd send off a station that is joined already. hostapd refuses this for a
    // station it no longer knows, which is what was asked.
    if (denied) {
        // The reply is not checked: a refusal here means the station was not joined.
        m_control.Request("DEAUTHENTICATE " + HostapdAddress(address), reply, kRenewTimeoutMs);
    }
    return true;
}

void HostedNetwork::Shutdown() {
    // Stopping at shutdown sends no state notification.
    if (m_active || m_pid > 0) {
        EndHostapd();
        m_active = false;
        m_peers.Clear();
    }
}

void HostedNetwork::OnEvents() {
    std::string message;
    // Drains every pending event. The Fd check ends the loop once EndedByHostapd has closed the
    // connection inside it.
    while (m_events.Fd() >= 0 && m_events.ReceiveEvent(message)) {
        const auto event = ParseHostapdEvent(message);
        if (!event) {
            continue;
        }
        if (event->station && event->name == "AP-STA-CONNECTED") {
            // m_blocked is optional; without it, no arriving station is refused here.
            if (m_blocked && m_blocked(*event->station)) {
                // A driver that let it in regardless (a wire checks no list): it is sent off at once and
                // never becomes a peer.
                Log("%s is blocked: sending it off", HostapdAddress(*event->station).c_str());
                std::string reply;
                m_control.Request("DEAUTHENTICATE " + HostapdAddress(*event->station), reply,
                                  kRenewTimeoutMs);
                continue;
            }
            SendPeer(*event->station, true);
        } else if (event->station && event->name == "AP-STA-DISCONNECTED") {
            SendPeer(*event->station, false);
        } else if (!event->station &&
                   (event->name == "AP-DISABLED" || event->name == "CTRL-EVENT-TERMINATING")) {
            // A disable or termination reported while the network is not active changes nothing.
            if (m_active) {
                Log("hostapd ended the network on %s", m_interface.c_str());
                EndedByHostapd();
            }
        }
    }
}

void HostedNetwork::EndedByHostapd() {
    // Unlike Stop, the reason given is that the miniport stopped, not a user action.
    const DWORD old = State();
    EndHostapd();
    m_active = false;
    m_peers.Clear();
    SendState(old, State(), wlan_hosted_network_reason_miniport_stopped);
}

void HostedNetwork::Poll() {
    // Reap detects an exit between renewals, including one whose events never arrived.
    if (m_pid > 0 && Reap(m_pid)) {
        m_pid = -1;
        Log("hostapd on %s ended by itself", m_interface.c_str());
        EndedByHostapd();
        return;
    }
    // The next renewal is timed from when this one finishes, so a slow hostapd does not cause
    // renewals to run back to back.
    if (m_active && std::chrono::steady_clock::now() >= m_nextRenewal) {
        RenewEvents();
        m_nextRenewal = std::chrono::steady_clock::now() + kRenewEvery;
    }
}

void HostedNetwork::RenewEvents() {
    std::string reply;
    const bool renewed =
        m_events.Fd() >= 0 && m_events.Request("ATTACH", reply, kRenewTimeoutMs) && reply.rfind("OK", 0) == 0;
    if (!renewed) {
        // hostapd answers to the address it knows us by; when that no longer reaches us (it dropped the
        // connection, or the address is gone), only a new connection hears from it again.
        if (!Reconnect(m_events) || !m_events.Attach()) {
            m_events.Close();
            Log("hostapd on %s does not take events requests; asking again shortly", m_interface.c_str());
            return;
        }
        Log("hostapd on %s no longer answered our event connection; attached a new one", m_interface.c_str());
    }
    // Events that came with the answer, in their order, before the list that follows them.
    OnEvents();
    // The station walk is tried on the existing request connection first. If it fails, the
    // connection is reopened and the walk tried once more, and only when both fail is the failure
    // logged.
    if (m_active && !Resync() && !(Reconnect(m_control) && Resync())) {
        Log("hostapd on %s did not list its stations", m_interface.c_str());
    }
}

bool HostedNetwork::Reconnect(HostapdControl& connection) {
    // Closing first drops kept events and removes the old local socket file. Open then binds a new
    // local path, so hostapd sees a different address.
    connection.Close();
    return connection.Open(ControlDir(m_config) + "/" + m_interface, ControlDir(m_config));
}

bool HostedNetwork::Resync() {
    const auto stations = m_control.Stations(kRenewTimeoutMs);
    if (!stations) {
        return false;
    }
    std::vector<StationAddress> authorized;
    for (const StationReply& station : *stations) {
        // Stations still in the handshake are not peers, so they are skipped.
        if (!station.authorized) {
            continue;
        }
        if (m_blocked && m_blocked(station.address)) {
            // Let in while we did not hear: sent off now, as its join would have been.
            std::string reply;
            m_control.Request("DEAUTHENTICATE " + HostapdAddress(station.address), reply, kRenewTimeoutMs);
            continue;
        }
        authorized.push_back(station.address);
    }
    // The table compares the authorized list with the peers it holds and returns each join or
    // departure. Each is sent, so events missed in between are made up for.
    for (const StationTable::Change& change : m_peers.Resync(authorized)) {
        SendPeerChange(change.address, change.joined);
    }
    return true;
}

void HostedNetwork::OnLinkChange(const std::string& name, bool present) {
    // With no interface known, the first wireless one that appears is adopted.
    if (m_interface.empty() && present && IsWireless(name)) {
        m_interface = name;
    }
    if (name != m_interface) {
        return;
    }
    const DWORD old = State();
    const bool available = present && InterfaceExists(m_interface);
    // A report that does not change availability sends nothing.
    if (available == m_available) {
        return;
    }
    m_available = available;
    Log("the interface %s %s", m_interface.c_str(), available ? "is back" : "disappeared");
    Settle(old, available ? wlan_hosted_network_reason_interface_available
                          : wlan_hosted_network_reason_interface_unavailable);
}

void HostedNetwork::OnSharingLost(DWORD reason) {
    const DWORD old = State();
    // When the network is already unavailable, there is no running network to end and no window to
    // prompt.
    if (old == wlan_hosted_network_unavailable) {
        return;
    }
    if (m_active) {
        EndHostapd();
        m_active = false;
        m_peers.Clear();
        Log("hosted network stopped on %s: it has no connection to share any more", m_interface.c_str());
    }
    // A window switches its sharing off when the network becomes unavailable, and reads the connections it
    // may share again when it becomes available: both are what it must do now.
    SendState(old, wlan_hosted_network_unavailable, reason);
    // Two notifications go out: from the old state to unavailable, then from unavailable to the
    // current state, which is idle when the interface and settings still allow the network.
    SendState(wlan_hosted_network_unavailable, State(), wlan_hosted_network_reason_interface_available);
}

void HostedNetwork::OnRadioBlocked(bool blocked) {
    // A wire has no switch: only a radio's network is ended by one.
    if (m_config.driver != "nl80211" || blocked == m_radioBlocked) {
        return;
    }
    const DWORD old = State();
    m_radioBlocked = blocked;
    Log("the radio is %s", blocked ? "blocked by its rfkill switch" : "unblocked");
    Settle(old, blocked ? wlan_hosted_network_reason_interface_unavailable
                        : wlan_hosted_network_reason_interface_available);
}

void HostedNetwork::Settle(DWORD oldState, DWORD reason) {
    // A running network that its conditions no longer allow is ended here.
    if (m_active && (!m_available || m_radioBlocked || !m_settings.Enabled())) {
        EndHostapd();
        m_active = false;
    }
    // Peers are cleared whenever no network runs, whatever the cause.
    if (!m_active) {
        m_peers.Clear();
    }
    const DWORD now = State();
    // Only an actual change of state is notified.
    if (now != oldState) {
        SendState(oldState, now, reason);
    }
}

void HostedNetwork::SendState(DWORD oldState, DWORD newState, DWORD reason) {
    m_notify(service::StateChange(oldState, newState, reason));
}

void HostedNetwork::SendPeer(const StationAddress& address, bool joined) {
    // hostapd repeats itself on reauthentication; the program hears of each change once.
    if (joined ? m_peers.Join(address) : m_peers.Leave(address)) {
        SendPeerChange(address, joined);
    }
}

void HostedNetwork::SendPeerChange(const StationAddress& address, bool joined) {
    const BYTE* mac = address.data();
    const DWORD invalid = wlan_hosted_network_peer_state_invalid;
    const DWORD authenticated = wlan_hosted_network_peer_state_authenticated;
    // A join goes from invalid to authenticated with the reason peer arrived; a departure reverses
    // both states with the reason peer departed.
    m_notify(service::PeerChange(mac, joined ? invalid : authenticated, joined ? authenticated : invalid,
                                 joined ? wlan_hosted_network_reason_peer_arrived
                                        : wlan_hosted_network_reason_peer_departed));
}

std::string HostedNetwork::Describe() {
    std::ostringstream out;
    out << "state=" << service::HostedNetworkStateName(State()) << '\n'
        << "interface=" << (m_interface.empty() ? "-" : m_interface) << '\n'
        << "driver=" << m_config.driver << '\n';
    out << m_settings.Describe();
    // The peer count comes before the peer lines, which each give one address.
    out << "adapter=" << GuidToString(AdapterGuid()) << '\n' << "peers=" << m_peers.Stations().size() << '\n';
    for (const auto& peer : m_peers.Stations()) {
        out << "peer=" << service::FormatMac(peer.data()) << '\n';
    }
    return out.str();
}

} // namespace pondwick::hostd
