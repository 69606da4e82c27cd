/*
 * Serves the program's hosted-network service (wlansvc::Backend and Session) from the system's
 * Mobile Hotspot. Every call into the system runs on one worker thread. Run queues a job that
 * lives on the caller's stack and blocks until the worker has run it. On first need the worker
 * opens the MobileHotspot, and it retries the opening while that fails. When no job is queued, the
 * worker polls every m_pollMs and compares the state and clients with its last look. It turns each
 * difference into peer and state notifications for every registered session's listener. Sessions
 * register on Open and unregister on Close, and the outcome of the last start or stop is kept for
 * Diagnose.
 */
#include "platform/tethering/windows/backend.h"

#include "platform/tethering/rules.h"
#include "platform/tethering/windows/hotspot.h"
#include "platform/wlansvc/wlanapi.h"
#include "service/Notifications.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <cwchar>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace pondwick::tethering {

namespace {

// Maps an HRESULT to the Win32 code the window shows. A Win32-facility result gives back its code,
// so HRESULT_FROM_WIN32(ERROR_TIMEOUT) yields ERROR_TIMEOUT. E_OUTOFMEMORY becomes
// ERROR_NOT_ENOUGH_MEMORY, and every other failure becomes ERROR_GEN_FAILURE.
DWORD Win32Of(HRESULT result) {
    if (SUCCEEDED(result)) {
        return ERROR_SUCCESS;
    }
    if (HRESULT_FACILITY(result) == FACILITY_WIN32) {
        return HRESULT_CODE(result);
    }
    return result == E_OUTOFMEMORY ? ERROR_NOT_ENOUGH_MEMORY : ERROR_GEN_FAILURE;
}

// Converts in the ANSI code page in two passes: the first asks for the length, the second fills a
// buffer of that size. A failed first pass (0) yields an empty string, not an error.
std::wstring Widen(const std::vector<BYTE>& bytes) {
    if (bytes.empty()) {
        return {};
    }
    const auto* text = reinterpret_cast<const char*>(bytes.data());
    const int length = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    if (length > 0) {
        MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(bytes.size()), wide.data(), length);
    }
    return wide;
}

// The reverse of Widen, with the same two passes. Its result can be longer than the 32 bytes an
// SSID holds, so the caller clips it.
std::vector<BYTE> Narrow(const std::wstring& wide) {
    if (wide.empty()) {
        return {};
    }
    const int length = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::vector<BYTE> bytes(static_cast<std::size_t>(std::max(length, 0)));
    if (length > 0) {
        WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()),
                            reinterpret_cast<char*>(bytes.data()), length, nullptr, nullptr);
    }
    return bytes;
}

// "aa:bb:cc:dd:ee:ff" or with dashes, either case; false for anything else.
bool ParseMac(const std::wstring& text, std::array<BYTE, 6>& mac) {
    // Exactly 17 characters: six pairs of hex digits with five separators between them.
    if (text.size() != 17) {
        return false;
    }
    for (std::size_t i = 0; i < 6; ++i) {
        unsigned value = 0;
        for (std::size_t d = 0; d < 2; ++d) {
            // Pair i starts at position 3*i. For "0a-1B-...", pair 1 is "1B" at positions 3 and 4,
            // giving 0x1B.
            const wchar_t c = text[i * 3 + d];
            const unsigned digit = (c >= L'0' && c <= L'9')   ? unsigned(c - L'0')
                                   : (c >= L'a' && c <= L'f') ? unsigned(c - L'a' + 10)
                                   : (c >= L'A' && c <= L'F') ? unsigned(c - L'A' + 10)
                                                              : 16u;
            if (digit > 15) {
                return false;
            }
            value = value * 16 + digit;
        }
        // Each separator is checked alone, so mixed ones such as "aa:bb-cc:..." pass. Nothing
        // follows the last pair, because the length check already ends the text there.
        if (i < 5 && text[i * 3 + 2] != L':' && text[i * 3 + 2] != L'-') {
            return false;
        }
        mac[i] = static_cast<BYTE>(value);
    }
    return true;
}

// "a.b.c.d" in decimal; false for anything else.
bool ParseIpv4(const std::wstring& text, std::array<BYTE, 4>& address) {
    unsigned parts[4] = {};
    wchar_t rest = 0;
    if (swscanf(text.c_str(), L"%u.%u.%u.%u%lc", &parts[0], &parts[1], &parts[2], &parts[3], &rest) != 4) {
        return false;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        if (parts[i] > 255) {
            return false;
        }
        address[i] = static_cast<BYTE>(parts[i]);
    }
    return true;
}

// Only On counts as active. Off, Unknown and InTransition all read as idle, so a start under way
// shows idle until the system reports On.
DWORD HostedStateOf(abi::TetheringOperationalState state) {
    return state == abi::TetheringOperationalState::On ? wlan_hosted_network_active
                                                       : wlan_hosted_network_idle;
}

class TetheringBackend;

// A session holds no system state of its own. Every query and change goes to the backend's worker
// through Run.
class TetheringSession final : public wlansvc::Session {
public:
    TetheringSession(TetheringBackend& backend, wlansvc::NotificationListener* listener)
        : m_backend(backend), m_listener(listener) {}
    // Notifications reach every registered session whatever mask it asks for, so registration
    // always succeeds.
    DWORD RegisterNotification(DWORD) override { return ERROR_SUCCESS; }
    DWORD InitSettings() override { return ERROR_SUCCESS; }
    DWORD QueryProperty(DWORD opcode, std::vector<BYTE>& data, DWORD& valueType) override;
    DWORD SetProperty(DWORD opcode, const std::vector<BYTE>& data) override;
    DWORD QueryStatus(wlansvc::ServiceStatus& status) override;
    DWORD QuerySecondaryKey(wlansvc::SecondaryKey& key) override;
    DWORD SetSecondaryKey(const wlansvc::SecondaryKey& key) override;
    DWORD StartUsing() override;
    DWORD StopUsing() override;
    // The hotspot offers no forced stop, so a forced stop is an ordinary stop.
    DWORD ForceStop() override { return StopUsing(); }
    void Close() override;

    wlansvc::NotificationListener* Listener() const { return m_listener; }

private:
    DWORD RunOperation(bool start);

    TetheringBackend& m_backend;
    // Not owned. Poll calls it under the backend's mutex until Close removes the session.
    wlansvc::NotificationListener* const m_listener;
    // Makes Close idempotent: a second Close does not touch the backend.
    bool m_closed = false;
};

class TetheringBackend final : public wlansvc::Backend {
public:
    // operationLimitMs is passed to MobileHotspot::Open. pollMs is how long the idle worker waits
    // before looking at the hotspot again.
    TetheringBackend(ActivationSource& source, DWORD operationLimitMs, DWORD pollMs)
        : m_source(source), m_limitMs(operationLimitMs), m_pollMs(pollMs) {}

    // Setting m_ending under the lock and waking the worker makes it mark every queued job done
    // and leave its loop. Joining then waits until it has released the hotspot and left its
    // apartment.
    ~TetheringBackend() override {
        {
            std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_changed.notify_all();
        if (m_worker.joinable()) {
            m_worker.join();
        }
    }

    DWORD Open(wlansvc::NotificationListener* listener, std::unique_ptr<wlansvc::Session>& session) override {
        // An empty job makes the worker try the opening if no hotspot is open yet, so m_opened
        // read below is up to date.
        Run([](MobileHotspot&) { return DWORD{ERROR_SUCCESS}; });
        {
            // A system without the tethering manager has no service to open. One with it but with nothing
            // to share yet opens, and each call tries again until there is a connection.
            std::lock_guard lock(m_mutex);
            if (FAILED(m_opened) && m_opened != HRESULT_FROM_WIN32(ERROR_NETWORK_UNREACHABLE)) {
                return Win32Of(m_opened);
            }
        }
        // The session is registered before the caller receives it, so the next poll's
        // notifications already reach its listener.
        auto made = std::make_unique<TetheringSession>(*this, listener);
        {
            std::lock_guard lock(m_mutex);
            m_sessions.insert(made.get());
        }
        session = std::move(made);
        return ERROR_SUCCESS;
    }
    DWORD TakeFault(std::string_view) override { return ERROR_SUCCESS; }

    // Runs `call` on the worker thread with the hotspot, and waits for it: each call to the system inside is
    // bounded by the operation limit. The hotspot's opening failure when it cannot be opened.
    DWORD Run(std::function<DWORD(MobileHotspot&)> call) {
        // The result starts as ERROR_SERVICE_NOT_ACTIVE. A caller gets that value when the worker
        // ends before running its job, because the worker then only sets done.
        Job job{std::move(call), ERROR_SERVICE_NOT_ACTIVE, false};
        std::unique_lock lock(m_mutex);
        if (m_ending) {
            return ERROR_SERVICE_NOT_ACTIVE;
        }
        // The first call starts the worker, whichever asks first: a session's opening or the sharing's list.
        if (!m_worker.joinable()) {
            // The worker is started under the lock, so two first callers cannot both create it.
            m_worker = std::thread([this] { Work(); });
        }
        m_jobs.push_back(&job);
        m_changed.notify_all();
        // The job lives on this stack, so the wait must last until done. The worker writes the
        // result under the same lock before setting done.
        m_changed.wait(lock, [&] { return job.done; });
        return job.result;
    }

    // The system's answer to the last start or stop, which the diagnosis tells in words until one
    // succeeds.
    void RememberAnswer(bool start, const OperationOutcome& outcome) {
        std::lock_guard lock(m_mutex);
        m_lastAnswer = outcome;
        m_lastAnswerOfStart = start;
    }

    DWORD Diagnose(std::vector<wlansvc::protocol::DiagnosisCheck>& checks) override {
        using wlansvc::protocol::CheckState;
        // Opens the manager when it is not yet open, so that what the diagnosis says is today's.
        Run([](MobileHotspot&) { return DWORD{ERROR_SUCCESS}; });
        std::lock_guard lock(m_mutex);
        if (FAILED(m_opened) && m_opened != HRESULT_FROM_WIN32(ERROR_NETWORK_UNREACHABLE)) {
            return Win32Of(m_opened);
        }
        // Only ERROR_NETWORK_UNREACHABLE gets here as a failure, so it is reported as the missing
        // Internet connection.
        if (FAILED(m_opened)) {
            checks.push_back({"internet", CheckState::Problem,
                              "this computer has no Internet connection for the Mobile Hotspot to share",
                              "Connect this computer to the Internet, then start again."});
        } else {
            checks.push_back({"mobile_hotspot", CheckState::Ok, "Windows' Mobile Hotspot answers", {}});
        }
        // A failed start or stop stays reported until a later answer replaces it through
        // RememberAnswer.
        if (m_lastAnswer.error != 0) {
            checks.push_back({"mobile_hotspot_answer", CheckState::Problem,
                              std::string(m_lastAnswerOfStart ? "the Mobile Hotspot did not start: "
                                                              : "the Mobile Hotspot did not stop: ") +
                                  m_lastAnswer.words,
                              m_lastAnswer.advice});
        }
        return ERROR_SUCCESS;
    }

    // Returns a copy, so the caller reads it without holding the lock.
    std::vector<SeenClient> Seen() {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

    // Notifications are handed over under the lock: once removed, the session's listener hears no more.
    void Remove(TetheringSession* session) {
        std::lock_guard lock(m_mutex);
        m_sessions.erase(session);
    }

private:
    // Lives on the caller's stack until `done`.
    struct Job {
        std::function<DWORD(MobileHotspot&)> call;
        // Written by the worker under m_mutex before done is set, and read by Run only after that.
        DWORD result;
        bool done; // guarded by m_mutex
    };

    void Work() {
        const Runtime* runtime = BoundRuntime();
        // The apartment is entered only when a runtime is bound and its initialization succeeds.
        // It is left at the end only in that case.
        const bool apartment = runtime != nullptr && SUCCEEDED(runtime->RoInitialize(1));
        std::unique_ptr<MobileHotspot> hotspot;
        // S_OK as the first "before" value means the first failed opening is always logged.
        HRESULT opened = S_OK; // the last opening's result, none yet
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_ending) {
                // Callers still waiting are told the service has gone.
                for (Job* job : m_jobs) {
                    job->done = true;
                }
                m_jobs.clear();
                m_changed.notify_all();
                break;
            }
            if (m_jobs.empty()) {
                // wait_for returns true when a job or the ending woke it, and the loop goes back
                // to serve that. It returns false on timeout, which is the moment to poll.
                if (m_changed.wait_for(lock, std::chrono::milliseconds(m_pollMs),
                                       [&] { return m_ending || !m_jobs.empty(); })) {
                    continue;
                }
                // No poll runs until some job has opened the hotspot. The lock is dropped during
                // the poll so that callers can queue jobs meanwhile.
                if (hotspot) {
                    lock.unlock();
                    Poll(*hotspot);
                    lock.lock();
                }
                continue;
            }
            Job* job = m_jobs.front();
            // Jobs run one at a time, in the order they were queued.
            m_jobs.pop_front();
            lock.unlock();
            // The opening is retried on each job while it keeps failing. Once it succeeds, the
            // hotspot is kept for the worker's life.
            if (!hotspot) {
                const HRESULT before = opened;
                opened = MobileHotspot::Open(m_source, m_limitMs, hotspot);
                // The codes the calls return are Win32's, which lose the system's own; the log keeps it, once
                // for each new one.
                if (FAILED(opened) && opened != before) {
                    // 96 wide characters hold the fixed text and the eight hex digits.
                    wchar_t line[96];
                    swprintf(line, 96, L"The system's Mobile Hotspot could not be opened (error %08lx).\n",
                             static_cast<unsigned long>(opened));
                    OutputDebugStringW(line);
                }
                lock.lock();
                // Published under the lock for Open and Diagnose, which read it after their empty
                // job returns.
                m_opened = opened;
                lock.unlock();
            }
            // Without a hotspot, the job is not run and its caller gets the opening failure. For
            // example, it gets ERROR_NETWORK_UNREACHABLE when there is nothing to share.
            const DWORD result = hotspot ? job->call(*hotspot) : Win32Of(opened);
            if (hotspot) {
                // Polling right after each job lets the state change from a start or stop be told
                // without waiting for the idle interval.
                Poll(*hotspot);
            }
            lock.lock();
            job->result = result;
            job->done = true;
            m_changed.notify_all();
        }
        lock.unlock();
        // The hotspot is released on this thread, inside the apartment it was made in, before that
        // apartment is left.
        hotspot.reset();
        if (apartment) {
            runtime->RoUninitialize();
        }
    }

    // Turns what changed since the last look into the hosted network's notifications.
    void Poll(MobileHotspot& hotspot) {
        // A failed state read returns at once. The last state, the clients and the seen list stay
        // as they were, and nothing is notified.
        abi::TetheringOperationalState state{};
        std::vector<TetheringClientInfo> clients;
        if (FAILED(hotspot.State(state))) {
            return;
        }
        const DWORD hosted = HostedStateOf(state);
        std::set<std::array<BYTE, 6>> macs;
        std::vector<SeenClient> seen;
        // Clients are asked for only while active. Otherwise the empty set makes every client seen
        // last time depart.
        if (hosted == wlan_hosted_network_active && SUCCEEDED(hotspot.Clients(clients))) {
            for (const TetheringClientInfo& client : clients) {
                SeenClient one;
                // A client whose MAC does not parse is neither listed as seen nor notified.
                if (!ParseMac(client.mac, one.mac)) {
                    continue;
                }
                macs.insert(one.mac);
                for (const std::wstring& text : client.addresses) {
                    if (std::array<BYTE, 4> address{}; ParseIpv4(text, address)) {
                        one.addresses.push_back(address);
                    }
                }
                one.hostNames = client.hostNames;
                seen.push_back(std::move(one));
            }
        }
        std::vector<wlansvc::Notification> notifications;
        // Notifications go out in a fixed order: departures, then the state change, then arrivals.
        // When the hotspot stops with two clients, that is two departures and then active to idle.
        // When it starts with one client, that is idle to active and then one arrival.
        for (const auto& mac : m_lastMacs) {
            if (macs.count(mac) == 0) {
                notifications.push_back(service::PeerChange(
                    mac.data(), wlan_hosted_network_peer_state_authenticated,
                    wlan_hosted_network_peer_state_invalid, wlan_hosted_network_reason_peer_departed));
            }
        }
        // As the hosted network tells it: clients leave before it stops, and join after it started.
        if (hosted != m_lastState) {
            notifications.push_back(
                service::StateChange(m_lastState, hosted, wlan_hosted_network_reason_user_action));
        }
        for (const auto& mac : macs) {
            if (m_lastMacs.count(mac) == 0) {
                notifications.push_back(service::PeerChange(
                    mac.data(), wlan_hosted_network_peer_state_invalid,
                    wlan_hosted_network_peer_state_authenticated, wlan_hosted_network_reason_peer_arrived));
            }
        }
        // The names are in place before the joins are told, so that the window's lookups find them.
        std::lock_guard lock(m_mutex);
        m_lastState = hosted;
        m_lastMacs = std::move(macs);
        m_seen = std::move(seen);
        for (const wlansvc::Notification& notification : notifications) {
            for (TetheringSession* session : m_sessions) {
                session->Listener()->OnServiceNotification(notification);
            }
        }
    }

    ActivationSource& m_source;
    const DWORD m_limitMs;
    const DWORD m_pollMs;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_worker;                         // guarded by m_mutex for its start
    std::deque<Job*> m_jobs;                      // guarded by m_mutex
    bool m_ending = false;                        // guarded by m_mutex
    HRESULT m_opened = E_FAIL;                    // guarded by m_mutex; the last opening's result
    OperationOutcome m_lastAnswer;                // guarded by m_mutex
    bool m_lastAnswerOfStart = false;             // guarded by m_mutex
    std::set<TetheringSession*> m_sessions;       // guarded by m_mutex
    // Starts idle, so a hotspot that is already on at the first poll is told as a change to
    // active.
    DWORD m_lastState = wlan_hosted_network_idle; // the worker's only
    std::set<std::array<BYTE, 6>> m_lastMacs;     // the worker's only
    std::vector<SeenClient> m_seen;               // guarded by m_mutex
};

DWORD TetheringSession::QueryProperty(DWORD opcode, std::vector<BYTE>& data, DWORD& valueType) {
    // Set-by-user is the default; only the security settings report query-only.
    valueType = wlan_opcode_value_type_set_by_user;
    switch (opcode) {
    case wlan_hosted_network_opcode_enable: {
        // Always reported enabled, matching SetProperty's acceptance of any BOOL-sized value.
        const BOOL enabled = TRUE;
        const auto* p = reinterpret_cast<const BYTE*>(&enabled);
        data.assign(p, p + sizeof enabled);
        return ERROR_SUCCESS;
    }
    case wlan_hosted_network_opcode_connection_settings:
        return m_backend.Run([&](MobileHotspot& hotspot) -> DWORD {
            std::wstring name;
            std::wstring passphrase;
            UINT32 limit = 0;
            HRESULT result = hotspot.ReadConfiguration(name, passphrase);
            if (SUCCEEDED(result)) {
                result = hotspot.MaxClientCount(limit);
            }
            if (FAILED(result)) {
                return Win32Of(result);
            }
            const std::vector<BYTE> ssid = Narrow(name);
            WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS settings{};
            // The SSID is clipped to its 32-byte field: a longer ANSI form of the system's name is
            // cut, not refused.
            settings.hostedNetworkSSID.uSSIDLength =
                static_cast<ULONG>(std::min<std::size_t>(ssid.size(), 32));
            std::copy_n(ssid.begin(), settings.hostedNetworkSSID.uSSIDLength,
                        settings.hostedNetworkSSID.ucSSID);
            // Reports the system's maximum client count, which SetProperty cannot change.
            settings.dwMaxNumberOfPeers = limit;
            const auto* p = reinterpret_cast<const BYTE*>(&settings);
            data.assign(p, p + sizeof settings);
            return ERROR_SUCCESS;
        });
    case wlan_hosted_network_opcode_security_settings: {
        // A fixed pair, WPA2-Personal with AES, is the only security reported, and it cannot be
        // set.
        const WLAN_HOSTED_NETWORK_SECURITY_SETTINGS security{DOT11_AUTH_ALGO_RSNA_PSK,
                                                             DOT11_CIPHER_ALGO_CCMP};
        const auto* p = reinterpret_cast<const BYTE*>(&security);
        data.assign(p, p + sizeof security);
        valueType = wlan_opcode_value_type_query_only;
        return ERROR_SUCCESS;
    }
    case wlan_hosted_network_opcode_station_profile:
        return ERROR_NOT_SUPPORTED;
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

DWORD TetheringSession::SetProperty(DWORD opcode, const std::vector<BYTE>& data) {
    switch (opcode) {
    case wlan_hosted_network_opcode_enable:
        // The system's hotspot has no switch of this kind: allowed is all it can be.
        return data.size() == sizeof(BOOL) ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
    case wlan_hosted_network_opcode_connection_settings: {
        WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS settings;
        if (data.size() != sizeof settings) {
            return ERROR_INVALID_PARAMETER;
        }
        std::memcpy(&settings, data.data(), sizeof settings);
        const ULONG length = std::min<ULONG>(settings.hostedNetworkSSID.uSSIDLength, 33);
        const std::vector<BYTE> name(settings.hostedNetworkSSID.ucSSID,
                                     settings.hostedNetworkSSID.ucSSID + length);
        // The name is widened and checked here, on the caller's thread, so a bad name is refused
        // without queueing a job.
        if (const DWORD error = CheckNetworkName(name)) {
            return error;
        }
        // The client limit is the system's and cannot be set: the one asked for is left aside, and the
        // window reads the system's back.
        const std::wstring wide = Widen(name);
        return m_backend.Run(
            [&](MobileHotspot& hotspot) { return Win32Of(hotspot.Configure(&wide, nullptr)); });
    }
    case wlan_hosted_network_opcode_security_settings:
    case wlan_hosted_network_opcode_station_profile:
        return ERROR_NOT_SUPPORTED;
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

DWORD TetheringSession::QueryStatus(wlansvc::ServiceStatus& status) {
    return m_backend.Run([&](MobileHotspot& hotspot) -> DWORD {
        abi::TetheringOperationalState state{};
        const HRESULT result = hotspot.State(state);
        if (FAILED(result)) {
            return Win32Of(result);
        }
        status = {};
        status.state = HostedStateOf(state);
        // ipDeviceId always names the Mobile Hotspot's adapter, whatever the state.
        status.ipDeviceId = kMobileHotspotAdapter;
        std::vector<TetheringClientInfo> clients;
        // Peers are listed only while active, each as authenticated. MACs that do not parse are
        // dropped, as in Poll.
        if (status.state == wlan_hosted_network_active && SUCCEEDED(hotspot.Clients(clients))) {
            for (const TetheringClientInfo& client : clients) {
                std::array<BYTE, 6> mac{};
                if (ParseMac(client.mac, mac)) {
                    wlansvc::PeerStatus peer{};
                    std::copy(mac.begin(), mac.end(), peer.mac);
                    peer.authState = wlan_hosted_network_peer_state_authenticated;
                    status.peers.push_back(peer);
                }
            }
        }
        return ERROR_SUCCESS;
    });
}

DWORD TetheringSession::QuerySecondaryKey(wlansvc::SecondaryKey& key) {
    return m_backend.Run([&](MobileHotspot& hotspot) -> DWORD {
        std::wstring name;
        std::wstring passphrase;
        const HRESULT result = hotspot.ReadConfiguration(name, passphrase);
        if (FAILED(result)) {
            return Win32Of(result);
        }
        key = {};
        // An empty passphrase gives an empty key with passphrase and persistent left false.
        if (!passphrase.empty()) {
            key.data = Narrow(passphrase);
            // The trailing zero ends the key as a string; SetSecondaryKey requires it back.
            key.data.push_back(0);
            key.passphrase = true;
            key.persistent = true;
        }
        return ERROR_SUCCESS;
    });
}

DWORD TetheringSession::SetSecondaryKey(const wlansvc::SecondaryKey& key) {
    // The system takes only a passphrase, kept for good.
    if (!key.passphrase || key.data.empty() || key.data.back() != 0) {
        return ERROR_BAD_FORMAT;
    }
    // Example: "password1" with its terminating zero is 10 bytes. The zero is stripped here, so 9
    // bytes reach the 8-to-63 check.
    const std::vector<BYTE> text(key.data.begin(), key.data.end() - 1);
    if (const DWORD error = CheckPassphrase(text)) {
        return error;
    }
    const std::wstring wide = Widen(text);
    return m_backend.Run([&](MobileHotspot& hotspot) { return Win32Of(hotspot.Configure(nullptr, &wide)); });
}

DWORD TetheringSession::StartUsing() {
    return RunOperation(true);
}

DWORD TetheringSession::StopUsing() {
    return RunOperation(false);
}

DWORD TetheringSession::RunOperation(bool start) {
    OperationOutcome outcome;
    // Set only when the system gave a status. It stays false when the call or the opening failed,
    // and only a true value has the outcome remembered.
    bool answered = false;
    const DWORD error = m_backend.Run([&](MobileHotspot& hotspot) -> DWORD {
        const HRESULT result = start ? hotspot.Start(outcome) : hotspot.Stop(outcome);
        if (FAILED(result)) {
            return Win32Of(result);
        }
        answered = true;
        if (outcome.error != 0) {
            const std::string line = std::string(start ? "The Mobile Hotspot did not start: "
                                                       : "The Mobile Hotspot did not stop: ") +
                                     outcome.words + ".\n";
            OutputDebugStringA(line.c_str());
        }
        // The outcome's Win32 code is the call's result. A refused start returns the code
        // OutcomeOfStatus chose, such as kErrorNotReady when Wi-Fi is off.
        return outcome.error;
    });
    if (answered) {
        m_backend.RememberAnswer(start, outcome);
    }
    return error;
}

// After Close the listener gets no more notifications; the session object itself stays with
// whoever holds it.
void TetheringSession::Close() {
    if (!m_closed) {
        m_closed = true;
        m_backend.Remove(this);
    }
}

} // namespace

std::unique_ptr<wlansvc::Backend> CreateTetheringBackend(ActivationSource& source, DWORD operationLimitMs,
                                                         DWORD pollMs) {
    return std::make_unique<TetheringBackend>(source, operationLimitMs, pollMs);
}

// True only for a backend made by CreateTetheringBackend.
bool IsTetheringBackend(const wlansvc::Backend& backend) {
    return dynamic_cast<const TetheringBackend*>(&backend) != nullptr;
}

// Empty for any other backend; otherwise the clients from the worker's last poll.
std::vector<SeenClient> LastSeenClients(wlansvc::Backend& backend) {
    auto* tethering = dynamic_cast<TetheringBackend*>(&backend);
    return tethering != nullptr ? tethering->Seen() : std::vector<SeenClient>{};
}

// Returns ERROR_INVALID_PARAMETER for any other backend. Otherwise the name is read on the worker,
// which opens the hotspot first if needed, and a failed opening returns its code.
DWORD QuerySharedConnection(wlansvc::Backend& backend, std::wstring& name) {
    auto* tethering = dynamic_cast<TetheringBackend*>(&backend);
    if (tethering == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    return tethering->Run([&](MobileHotspot& hotspot) -> DWORD {
        name = hotspot.SharedConnectionName();
        return ERROR_SUCCESS;
    });
}

} // namespace pondwick::tethering
