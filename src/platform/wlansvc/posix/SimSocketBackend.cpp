// The default wireless-service backend on POSIX: the simulated service over its Unix-domain socket,
// started on first use when none is running.
#include "platform/win/errors.h"
#include "platform/wlansvc/backend.h"
#include "sim/wlan/CommandHandler.h"
#include "sim/wlan/SimClient.h"
#include "sim/wlan/Text.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace pondwick::wlansvc {

namespace {

using sim::SimClient;

// Turns a reply into a Win32 code: "OK..." is success, "FAIL <code>" the service's error.
DWORD ReplyError(const std::string& reply) {
    // Success is exactly "OK" or "OK" followed by a space or newline, so a reply such as "OKAY" is
    // not success.
    if (reply == "OK" || reply.rfind("OK ", 0) == 0 || reply.rfind("OK\n", 0) == 0) {
        return ERROR_SUCCESS;
    }
    // "FAIL 5" yields 5. "FAIL 0", "FAIL x" or any other reply yield ERROR_INVALID_DATA, so a
    // failure reply can never read as ERROR_SUCCESS.
    if (reply.rfind("FAIL ", 0) == 0) {
        if (const auto code = sim::ParseNumber(reply.substr(5)); code && *code != 0) {
            return *code;
        }
    }
    return ERROR_INVALID_DATA;
}

// Serialises the requests of one session on its own connection.
class Requester {
public:
    // Blocks. The service's answer, or ERROR_SERVICE_NOT_ACTIVE / WAIT_TIMEOUT when none came.
    DWORD Call(const std::string& command, std::vector<std::string>* words = nullptr) {
        // The lock is held across connecting and the whole request/reply exchange, so concurrent
        // callers on one Requester queue up and the connection carries one exchange at a time.
        std::lock_guard lock(m_mutex);
        std::string reply;
        int result = -1;
        // One fresh attempt after a lost connection: the service may have been restarted.
        for (int attempt = 0; attempt < 2 && result == -1; ++attempt) {
            // On the first pass an unconnected client just connects. On the second pass it first
            // has the service started or found. A failed Connect skips to the next pass, so two
            // failures leave result at -1.
            if (!m_client.IsConnected()) {
                std::string why;
                if (attempt > 0 && !sim::EnsureServiceRunning(why)) {
                    return ERROR_SERVICE_NOT_ACTIVE;
                }
                if (m_client.Connect(sim::ServiceSocketPath()) != 0) {
                    continue;
                }
            }
            result = m_client.Request(command, reply);
        }
        // Only -2 maps to WAIT_TIMEOUT. Any other nonzero result, including -1 after both passes,
        // maps to ERROR_SERVICE_NOT_ACTIVE.
        if (result == -2) {
            return WAIT_TIMEOUT;
        }
        if (result != 0) {
            return ERROR_SERVICE_NOT_ACTIVE;
        }
        // Words are split only on success; on any error *words is left as the caller passed it.
        const DWORD error = ReplyError(reply);
        if (error == ERROR_SUCCESS && words != nullptr) {
            *words = sim::SplitWords(reply);
        }
        return error;
    }

private:
    std::mutex m_mutex;
    SimClient m_client; // guarded by m_mutex
};

// Hex-encodes a byte payload for a request line.
std::string Hex(const std::vector<BYTE>& data) {
    return sim::HexEncode(data);
}

class SocketSession final : public Session {
public:
    explicit SocketSession(NotificationListener* listener) : m_listener(listener) {}
    ~SocketSession() override { Close(); }

    // Attaches the event stream first, so that nothing the service sends after OPEN is missed.
    DWORD Connect() {
        // The Connect and Attach failures here return before OPEN is sent, so no reader thread
        // exists yet.
        if (m_events.Connect(sim::ServiceSocketPath()) != 0 || m_events.Attach() != 0) {
            return ERROR_SERVICE_NOT_ACTIVE;
        }
        const DWORD error = m_requests.Call("OPEN");
        // When OPEN fails, the event stream is closed again and no reader starts, so the failed
        // session holds no open stream.
        if (error != ERROR_SUCCESS) {
            m_events.Close();
            return error;
        }
        // The reader starts only after OPEN succeeded and captures this. Close joins it, and the
        // destructor runs Close, so the thread never outlives the session.
        m_reader = std::thread([this] { ReadEvents(); });
        return ERROR_SUCCESS;
    }

    DWORD RegisterNotification(DWORD source) override {
        return m_requests.Call("REGISTER " + std::to_string(source));
    }
    DWORD InitSettings() override { return m_requests.Call("INIT_SETTINGS"); }
    DWORD QueryProperty(DWORD opcode, std::vector<BYTE>& data, DWORD& valueType) override {
        std::vector<std::string> words;
        const DWORD error = m_requests.Call("QUERY_PROPERTY " + std::to_string(opcode), &words);
        if (error != ERROR_SUCCESS) {
            return error;
        }
        // Expects exactly three words, with the type second and the hex payload third. On any
        // mismatch both outputs are left untouched.
        const auto type = words.size() == 3 ? sim::ParseNumber(words[1]) : std::nullopt;
        auto bytes = words.size() == 3 ? sim::HexDecode(words[2]) : std::nullopt;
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
        const DWORD error = m_requests.Call("QUERY_STATUS", &words);
        if (error != ERROR_SUCCESS) {
            return error;
        }
        // The layout is word 1 state, word 2 GUID, word 3 BSSID, word 4 frequency, word 5 peer
        // count, then exactly that many peer words. For example, a count of 2 requires 8 words.
        if (words.size() < 6) {
            return ERROR_INVALID_DATA;
        }
        const auto state = sim::ParseNumber(words[1]);
        const auto guid = GuidFromString(words[2]);
        const auto frequency = sim::ParseNumber(words[4]);
        const auto count = sim::ParseNumber(words[5]);
        if (!state || !guid || !frequency || !count || words.size() != 6 + *count ||
            !sim::ParseMac(words[3], status.bssid)) {
            return ERROR_INVALID_DATA;
        }
        status.state = *state;
        status.ipDeviceId = *guid;
        status.channelFrequency = *frequency;
        status.peers.clear();
        // A bad peer word returns ERROR_INVALID_DATA after the earlier fields and the peers read
        // so far are already stored in status.
        for (std::size_t i = 6; i < words.size(); ++i) {
            const std::string& word = words[i];
            PeerStatus peer{};
            // Each peer word is "<MAC>/<auth>". A word without '/' yields no auth and is rejected.
            const std::size_t slash = word.find('/');
            const auto auth =
                slash == std::string::npos ? std::nullopt : sim::ParseNumber(word.substr(slash + 1));
            if (!auth || !sim::ParseMac(word.substr(0, slash), peer.mac)) {
                return ERROR_INVALID_DATA;
            }
            peer.authState = *auth;
            status.peers.push_back(peer);
        }
        return ERROR_SUCCESS;
    }
    DWORD QuerySecondaryKey(SecondaryKey& key) override {
        std::vector<std::string> words;
        const DWORD error = m_requests.Call("QUERY_KEY", &words);
        if (error != ERROR_SUCCESS) {
            return error;
        }
        // Expects exactly four words: a passphrase flag, a persistent flag and the hex key. A flag
        // is true only when it is exactly "1".
        auto data = words.size() == 4 ? sim::HexDecode(words[3]) : std::nullopt;
        if (!data) {
            return ERROR_INVALID_DATA;
        }
        key.passphrase = words[1] == "1";
        key.persistent = words[2] == "1";
        key.data = std::move(*data);
        return ERROR_SUCCESS;
    }
    DWORD SetSecondaryKey(const SecondaryKey& key) override {
        // Uses the same three-field layout that QueryProperty's sibling QuerySecondaryKey reads
        // back.
        return m_requests.Call(std::string("SET_KEY ") + (key.passphrase ? "1 " : "0 ") +
                               (key.persistent ? "1 " : "0 ") + Hex(key.data));
    }
    DWORD StartUsing() override { return m_requests.Call("START"); }
    DWORD StopUsing() override { return m_requests.Call("STOP"); }
    DWORD ForceStop() override { return m_requests.Call("FORCE_STOP"); }

    void Close() override {
        // m_stopping is set before Interrupt so that the woken reader leaves its loop. m_events is
        // closed only after the join, because the reader uses it until then.
        if (m_reader.joinable()) {
            m_stopping = true;
            m_events.Interrupt();
            m_reader.join();
        }
        m_events.Close();
    }

private:
    // Runs on the session's reader thread until Close. The listener only queues.
    void ReadEvents() {
        // Results other than 0 and -1 just go round the loop again. A 0 whose event does not parse
        // is dropped without reaching the listener.
        while (!m_stopping) {
            std::string event;
            const int result = m_events.ReceiveEvent(event, -1);
            if (result == -1) {
                // FIXME: reconnect to a restarted service and report the state it then has.
                return;
            }
            Notification notification;
            if (result == 0 && sim::ParseNotifyEvent(event, notification)) {
                m_listener->OnServiceNotification(notification);
            }
        }
    }

    NotificationListener* const m_listener;
    Requester m_requests;
    SimClient m_events;   // the reader thread's while it runs; the closing thread's afterwards
    std::thread m_reader; // started by Connect, joined by Close; both on the owning thread
    std::atomic<bool> m_stopping{false};
};

class SocketBackend final : public Backend {
public:
    // The session is stored only on success. On failure the caller's pointer is untouched and the
    // half-built session is destroyed, its destructor running Close.
    DWORD Open(NotificationListener* listener, std::unique_ptr<Session>& session) override {
        std::string why;
        if (!sim::EnsureServiceRunning(why)) {
            return ERROR_SERVICE_NOT_ACTIVE;
        }
        auto created = std::make_unique<SocketSession>(listener);
        if (const DWORD error = created->Connect()) {
            return error;
        }
        session = std::move(created);
        return ERROR_SUCCESS;
    }

    // Uses the backend's own Requester, a connection separate from every session's.
    DWORD TakeFault(std::string_view call) override {
        const DWORD error = m_requests.Call("TAKE_FAULT " + std::string(call));
        // A service that cannot be reached has injected nothing.
        return error == ERROR_SERVICE_NOT_ACTIVE || error == WAIT_TIMEOUT ? ERROR_SUCCESS : error;
    }

private:
    Requester m_requests;
};

} // namespace

Backend& DefaultBackend() {
    // A function-local static is built once on first call with thread-safe initialisation, so all
    // callers share one backend and its TAKE_FAULT connection.
    static SocketBackend backend;
    return backend;
}

} // namespace pondwick::wlansvc
