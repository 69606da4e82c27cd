// The wireless-service backend over a Unix-domain socket of the service protocol. Only POSIX code lives
// here.
#include "platform/wlansvc/protocol/SocketBackend.h"

#include "platform/os/thread.h"
#include "platform/win/errors.h"
#include "platform/wlansvc/protocol/Devices.h"
#include "platform/wlansvc/protocol/Requester.h"
#include "platform/wlansvc/protocol/ServiceClient.h"
#include "platform/wlansvc/protocol/Text.h"
#include "platform/wlansvc/wlanapi.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace pondwick::wlansvc::protocol {

namespace {

constexpr int kAttachTimeoutMs = 1000;

// A request whose reply is split into words on success.
DWORD CallForWords(Requester& requester, const std::string& command, std::vector<std::string>& words) {
    std::string reply;
    const DWORD error = requester.Call(command, &reply);
    if (error == ERROR_SUCCESS) {
        words = SplitWords(reply);
    }
    return error;
}

std::string Hex(const std::vector<BYTE>& data) {
    return HexEncode(data);
}

class SocketSession final : public Session {
public:
    SocketSession(std::shared_ptr<ServiceEndpoint> endpoint, NotificationListener* listener)
        : m_endpoint(std::move(endpoint)), m_listener(listener), m_requests(m_endpoint) {}
    ~SocketSession() override { Close(); }

    // Attaches the event stream first, so that nothing the service sends after OPEN is missed.
    DWORD Connect() {
        if (m_events.Connect(m_endpoint->SocketPath()) != 0 || m_events.Attach() != 0) {
            return ERROR_SERVICE_NOT_ACTIVE;
        }
        DWORD error = m_requests.Call("OPEN");
        ServiceStatus status;
        if (error == ERROR_SUCCESS) {
            // What the service holds now; later notifications keep it current, for a reconnection to compare.
            error = QueryStatus(status);
        }
        if (error != ERROR_SUCCESS) {
            m_events.Close();
            return error;
        }
        Remember(status);
        // A platform thread, so that its failure to start is a result (and can be provoked by tests).
        m_reader = CreateThread(nullptr, 0, ReadEventsRoutine, this, 0, nullptr);
        if (m_reader == nullptr) {
            error = GetLastError();
            m_events.Close();
            return error != ERROR_SUCCESS ? error : ERROR_NOT_ENOUGH_MEMORY;
        }
        return ERROR_SUCCESS;
    }

    DWORD RegisterNotification(DWORD source) override {
        return m_requests.Call("REGISTER " + std::to_string(source));
    }
    DWORD InitSettings() override { return m_requests.Call("INIT_SETTINGS"); }
    DWORD QueryProperty(DWORD opcode, std::vector<BYTE>& data, DWORD& valueType) override {
        std::vector<std::string> words;
        const DWORD error = CallForWords(m_requests, "QUERY_PROPERTY " + std::to_string(opcode), words);
        if (error != ERROR_SUCCESS) {
            return error;
        }
        const auto type = words.size() == 3 ? ParseNumber(words[1]) : std::nullopt;
        auto bytes = words.size() == 3 ? HexDecode(words[2]) : std::nullopt;
        if (!type || !bytes) {
            return ERROR_INVALID_DATA;
        }
        valueType = *type;
        data = std::move(*bytes);
        return ERROR_SUCCESS;
    }
    DWORD SetProperty(DWORD opcode, const std::vector<BYTE>& data) override {
        return m_requests.Call("SET_PROPERTY " + std::to_string(opcode) + " " + Hex(data));
    }
    DWORD QueryStatus(ServiceStatus& status) override {
        std::vector<std::string> words;
        const DWORD error = CallForWords(m_requests, "QUERY_STATUS", words);
        if (error != ERROR_SUCCESS) {
            return error;
        }
        if (words.size() < 6) {
            return ERROR_INVALID_DATA;
        }
        const auto state = ParseNumber(words[1]);
        const auto guid = GuidFromString(words[2]);
        const auto frequency = ParseNumber(words[4]);
        const auto count = ParseNumber(words[5]);
        if (!state || !guid || !frequency || !count || words.size() != 6 + *count ||
            !ParseMac(words[3], status.bssid)) {
            return ERROR_INVALID_DATA;
        }
        status.state = *state;
        status.ipDeviceId = *guid;
        status.channelFrequency = *frequency;
        status.peers.clear();
        for (std::size_t i = 6; i < words.size(); ++i) {
            const std::string& word = words[i];
            PeerStatus peer{};
            const std::size_t slash = word.find('/');
            const auto auth = slash == std::string::npos ? std::nullopt : ParseNumber(word.substr(slash + 1));
            if (!auth || !ParseMac(word.substr(0, slash), peer.mac)) {
                return ERROR_INVALID_DATA;
            }
            peer.authState = *auth;
            status.peers.push_back(peer);
        }
        return ERROR_SUCCESS;
    }
    DWORD QuerySecondaryKey(SecondaryKey& key) override {
        std::vector<std::string> words;
        const DWORD error = CallForWords(m_requests, "QUERY_KEY", words);
        if (error != ERROR_SUCCESS) {
            return error;
        }
        auto data = words.size() == 4 ? HexDecode(words[3]) : std::nullopt;
        if (!data) {
            return ERROR_INVALID_DATA;
        }
        key.passphrase = words[1] == "1";
        key.persistent = words[2] == "1";
        key.data = std::move(*data);
        return ERROR_SUCCESS;
    }
    DWORD SetSecondaryKey(const SecondaryKey& key) override {
        return m_requests.Call(std::string("SET_KEY ") + (key.passphrase ? "1 " : "0 ") +
                               (key.persistent ? "1 " : "0 ") + Hex(key.data));
    }
    DWORD StartUsing() override { return m_requests.Call("START"); }
    DWORD StopUsing() override { return m_requests.Call("STOP"); }
    DWORD ForceStop() override { return m_requests.Call("FORCE_STOP"); }

    void Close() override {
        if (m_reader != nullptr) {
            {
                std::lock_guard lock(m_eventsMutex);
                m_stopping = true;
                m_events.Interrupt();
            }
            m_stopChanged.notify_all();
            WaitForSingleObject(m_reader, INFINITE); // blocks
            CloseHandle(m_reader);
            m_reader = nullptr;
        }
        m_events.Close();
    }

private:
    static DWORD ReadEventsRoutine(LPVOID parameter) {
        static_cast<SocketSession*>(parameter)->ReadEvents();
        return 0;
    }

    // Runs on the session's reader thread until Close. The listener only queues.
    void ReadEvents() {
        for (;;) {
            std::string event;
            const int result = m_events.ReceiveEvent(event, -1);
            if (result == -1 && !Reconnect()) {
                return;
            }
            Notification notification;
            if (result == 0 && ParseNotifyEvent(event, notification)) {
                Track(notification);
                m_listener->OnServiceNotification(notification);
            }
        }
    }

    // The service went away (or Close interrupted us). Waits for it to come back, attaches again and reads
    // the whole state, then tells the listener what changed meanwhile as the service would have. Returns
    // false when the session is closing. Blocks.
    bool Reconnect() {
        for (;;) {
            {
                std::unique_lock lock(m_eventsMutex);
                m_events.Close();
                if (m_stopChanged.wait_for(lock, std::chrono::milliseconds(200),
                                           [this] { return m_stopping; })) {
                    return false;
                }
            }
            if (m_endpoint->EnsureRunning() != ERROR_SUCCESS) {
                // Only a service that does not answer is gone: a dropped connection alone (a service that
                // found us too slow) is picked up again below without a word. Whatever the service ran is
                // beyond our reach from here, so the network is unavailable until the service answers.
                {
                    std::lock_guard lock(m_eventsMutex);
                    if (m_stopping) {
                        return false;
                    }
                }
                ReportServiceLost();
                continue;
            }
            {
                std::lock_guard lock(m_eventsMutex);
                if (m_stopping) {
                    return false;
                }
                // Under the lock, as Close may interrupt the connection meanwhile.
                if (m_events.Connect(m_endpoint->SocketPath()) != 0 ||
                    m_events.Attach(kAttachTimeoutMs) != 0) {
                    continue;
                }
            }
            ServiceStatus status;
            if (m_requests.Call("OPEN") != ERROR_SUCCESS || QueryStatus(status) != ERROR_SUCCESS) {
                continue;
            }
            Resynchronise(status);
            return true;
        }
    }

    // Tells the listener that the network became unavailable, unless it is already; the stations go with
    // it. Runs on the reader thread.
    void ReportServiceLost() {
        if (m_state == wlan_hosted_network_unavailable) {
            return;
        }
        const WLAN_HOSTED_NETWORK_STATE_CHANGE change{static_cast<WLAN_HOSTED_NETWORK_STATE>(m_state),
                                                      wlan_hosted_network_unavailable,
                                                      wlan_hosted_network_reason_service_unavailable};
        Send(wlan_hosted_network_state_change, &change, sizeof change);
    }

    void Remember(const ServiceStatus& status) {
        m_state = status.state;
        m_peers.clear();
        for (const PeerStatus& peer : status.peers) {
            m_peers.emplace_back(peer.mac, peer.mac + 6);
        }
    }

    void Track(const Notification& n) {
        if (n.source != WLAN_NOTIFICATION_SOURCE_HNWK) {
            return;
        }
        if (n.code == wlan_hosted_network_state_change &&
            n.data.size() == sizeof(WLAN_HOSTED_NETWORK_STATE_CHANGE)) {
            WLAN_HOSTED_NETWORK_STATE_CHANGE change;
            std::memcpy(&change, n.data.data(), sizeof change);
            m_state = change.NewState;
            if (m_state != wlan_hosted_network_active) {
                m_peers.clear();
            }
        } else if (n.code == wlan_hosted_network_peer_state_change &&
                   n.data.size() == sizeof(WLAN_HOSTED_NETWORK_DATA_PEER_STATE_CHANGE)) {
            WLAN_HOSTED_NETWORK_DATA_PEER_STATE_CHANGE change;
            std::memcpy(&change, n.data.data(), sizeof change);
            const std::vector<BYTE> mac(change.NewState.PeerMacAddress, change.NewState.PeerMacAddress + 6);
            const auto it = std::find(m_peers.begin(), m_peers.end(), mac);
            if (change.NewState.PeerAuthState == wlan_hosted_network_peer_state_authenticated) {
                m_peers.push_back(mac);
            } else if (it != m_peers.end()) {
                m_peers.erase(it);
            }
        }
    }

    void Send(DWORD code, const void* record, std::size_t size) {
        const auto* bytes = static_cast<const BYTE*>(record);
        const Notification notification{WLAN_NOTIFICATION_SOURCE_HNWK, code,
                                        std::vector<BYTE>(bytes, bytes + size)};
        Track(notification);
        m_listener->OnServiceNotification(notification);
    }

    void SendPeer(const std::vector<BYTE>& mac, DWORD oldAuth, DWORD newAuth) {
        WLAN_HOSTED_NETWORK_DATA_PEER_STATE_CHANGE change{};
        std::memcpy(change.OldState.PeerMacAddress, mac.data(), 6);
        std::memcpy(change.NewState.PeerMacAddress, mac.data(), 6);
        change.OldState.PeerAuthState = static_cast<WLAN_HOSTED_NETWORK_PEER_AUTH_STATE>(oldAuth);
        change.NewState.PeerAuthState = static_cast<WLAN_HOSTED_NETWORK_PEER_AUTH_STATE>(newAuth);
        change.PeerStateChangeReason = wlan_hosted_network_reason_service_unavailable;
        Send(wlan_hosted_network_peer_state_change, &change, sizeof change);
    }

    void Resynchronise(const ServiceStatus& status) {
        std::vector<std::vector<BYTE>> now;
        for (const PeerStatus& peer : status.peers) {
            now.emplace_back(peer.mac, peer.mac + 6);
        }
        if (m_state == wlan_hosted_network_active && status.state == wlan_hosted_network_active) {
            for (const auto& mac : std::vector<std::vector<BYTE>>(m_peers)) {
                if (std::find(now.begin(), now.end(), mac) == now.end()) {
                    SendPeer(mac, wlan_hosted_network_peer_state_authenticated,
                             wlan_hosted_network_peer_state_invalid);
                }
            }
        }
        if (status.state != m_state) {
            const WLAN_HOSTED_NETWORK_STATE_CHANGE change{
                static_cast<WLAN_HOSTED_NETWORK_STATE>(m_state),
                static_cast<WLAN_HOSTED_NETWORK_STATE>(status.state),
                wlan_hosted_network_reason_service_unavailable};
            Send(wlan_hosted_network_state_change, &change, sizeof change);
        }
        if (status.state == wlan_hosted_network_active) {
            for (const auto& mac : now) {
                if (std::find(m_peers.begin(), m_peers.end(), mac) == m_peers.end()) {
                    SendPeer(mac, wlan_hosted_network_peer_state_invalid,
                             wlan_hosted_network_peer_state_authenticated);
                }
            }
        }
    }

    const std::shared_ptr<ServiceEndpoint> m_endpoint;
    NotificationListener* const m_listener;
    Requester m_requests;
    std::mutex m_eventsMutex;
    std::condition_variable m_stopChanged;
    ServiceClient m_events; // replaced by the reader thread under m_eventsMutex; read by it without the lock
    HANDLE m_reader =
        nullptr;             // started by Connect, waited for and closed by Close; both on the owning thread
    bool m_stopping = false; // guarded by m_eventsMutex
    // What the service last told: used by the reader thread only (and by Connect before it starts).
    DWORD m_state = wlan_hosted_network_unavailable;
    std::vector<std::vector<BYTE>> m_peers;
};

class SocketBackend final : public Backend {
public:
    explicit SocketBackend(std::shared_ptr<ServiceEndpoint> endpoint)
        : m_endpoint(std::move(endpoint)), m_requests(m_endpoint) {}

    DWORD Open(NotificationListener* listener, std::unique_ptr<Session>& session) override {
        if (const DWORD error = m_endpoint->EnsureRunning(); error != ERROR_SUCCESS) {
            return error;
        }
        auto created = std::make_unique<SocketSession>(m_endpoint, listener);
        if (const DWORD error = created->Connect()) {
            return error;
        }
        session = std::move(created);
        return ERROR_SUCCESS;
    }

    DWORD TakeFault(std::string_view call) override {
        const DWORD error = m_requests.Call("TAKE_FAULT " + std::string(call));
        // A service that cannot be reached has injected nothing, and the machine's own service knows no
        // injected faults.
        return error == ERROR_SERVICE_NOT_ACTIVE || error == WAIT_TIMEOUT || error == ERROR_NOT_SUPPORTED ||
                       error == ERROR_ACCESS_DENIED
                   ? ERROR_SUCCESS
                   : error;
    }

    DWORD QueryUsage(std::vector<DeviceCounters>& usage) override {
        usage.clear();
        std::string reply;
        if (const DWORD error = DeviceCall("USAGE", &reply)) {
            return error;
        }
        auto parsed = ParseUsageReply(reply);
        if (!parsed) {
            return ERROR_INVALID_DATA;
        }
        usage = std::move(*parsed);
        return ERROR_SUCCESS;
    }
    DWORD Kick(const MacAddress& mac) override { return DeviceCall("KICK " + FormatMac(mac.data())); }
    DWORD Block(const MacAddress& mac) override { return DeviceCall("BLOCK " + FormatMac(mac.data())); }
    DWORD Unblock(const MacAddress& mac) override { return DeviceCall("UNBLOCK " + FormatMac(mac.data())); }
    DWORD QueryBlocked(std::vector<MacAddress>& blocked) override {
        blocked.clear();
        std::string reply;
        if (const DWORD error = DeviceCall("BLOCKED", &reply)) {
            return error;
        }
        auto parsed = ParseMacListReply(reply);
        if (!parsed) {
            return ERROR_INVALID_DATA;
        }
        blocked = std::move(*parsed);
        return ERROR_SUCCESS;
    }

    DWORD Diagnose(std::vector<DiagnosisCheck>& checks) override {
        if (const DWORD error = m_endpoint->EnsureRunning(); error != ERROR_SUCCESS) {
            return error;
        }
        // Its own connection: the service looks at the whole computer (running nmcli and nft with their own
        // limits), which may take longer than a request of the API is given.
        ServiceClient client;
        std::string reply;
        if (client.Connect(m_endpoint->SocketPath()) != 0 ||
            client.Request("DIAGNOSE", reply, kDiagnoseTimeoutMs) != 0) {
            return ERROR_SERVICE_NOT_ACTIVE;
        }
        auto parsed = ParseDiagnosisReply(reply);
        if (!parsed) {
            // A service of an older version.
            return ERROR_NOT_SUPPORTED;
        }
        checks = std::move(*parsed);
        return ERROR_SUCCESS;
    }

private:
    static constexpr int kDiagnoseTimeoutMs = 20000;

    // The request is always well formed here, so a refusal as malformed is a service of an older version
    // that knows no such request. The requester starts (or finds) the service when its connection fails.
    DWORD DeviceCall(const std::string& command, std::string* reply = nullptr) {
        const DWORD error = m_requests.Call(command, reply);
        return error == ERROR_INVALID_PARAMETER ? ERROR_NOT_SUPPORTED : error;
    }

    const std::shared_ptr<ServiceEndpoint> m_endpoint;
    Requester m_requests;
};

} // namespace

std::unique_ptr<Backend> CreateSocketBackend(std::shared_ptr<ServiceEndpoint> endpoint) {
    return std::make_unique<SocketBackend>(std::move(endpoint));
}

} // namespace pondwick::wlansvc::protocol
