// Records the wireless-service and sharing calls the program makes, in order, and makes one chosen call fail:
// backends that wrap the simulated ones and ask one recorder about every call before passing it on.
#pragma once

#include "platform/sharing/backend.h"
#include "platform/wlansvc/backend.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pondwick::test {

// The occurrence-th call of that name (0 the first) since recording started, and with `lasting` every later
// one too.
struct PlannedFault {
    std::string call;
    int occurrence = 0;
    bool lasting = false;
};

// Shared by the window thread and the service's threads.
class CallRecorder {
public:
    // Forgets what was recorded, and records from now on; `fault` is the one call to fail, if any.
    void Start(std::optional<PlannedFault> fault = {});
    // Neither records nor fails any more.
    void Stop();
    std::vector<std::string> Calls() const;
    bool FaultTaken() const;

    // Notes the call; true when it is the one to fail.
    bool Take(std::string_view call);

private:
    mutable std::mutex m_mutex;
    bool m_recording = false;                       // guarded by m_mutex
    std::vector<std::string> m_calls;               // guarded by m_mutex
    std::map<std::string, int, std::less<>> m_seen; // guarded by m_mutex: calls so far, by name
    std::optional<PlannedFault> m_fault;            // guarded by m_mutex
    bool m_taken = false;                           // guarded by m_mutex
};

// Holds a session's notifications back while told to, then passes them on in order.
class NotificationGate final : public wlansvc::NotificationListener {
public:
    explicit NotificationGate(wlansvc::NotificationListener* target) : m_target(target) {}

    void OnServiceNotification(const wlansvc::Notification& notification) override;
    void Hold();
    void Release();

private:
    wlansvc::NotificationListener* const m_target;
    std::mutex m_mutex;                        // held while notifications are passed on, to keep order
    bool m_holding = false;                    // guarded by m_mutex
    std::vector<wlansvc::Notification> m_held; // guarded by m_mutex
};

// Carries every call to `inner`, except the one the recorder chooses, which fails with `failure`. Sessions
// must be closed before the backend goes.
class RecordingWlanBackend final : public wlansvc::Backend {
public:
    RecordingWlanBackend(wlansvc::Backend& inner, CallRecorder& recorder, DWORD failure)
        : m_inner(inner), m_recorder(recorder), m_failure(failure) {}

    DWORD Open(wlansvc::NotificationListener* listener, std::unique_ptr<wlansvc::Session>& session) override;
    DWORD TakeFault(std::string_view call) override;

    // Until released, the notifications of sessions open now reach nobody: as when the service's
    // notification thread falls behind the calls that caused them.
    void HoldNotifications();
    void ReleaseNotifications();
    // Called by a session as it closes.
    void Forget(NotificationGate* gate);

private:
    wlansvc::Backend& m_inner;
    CallRecorder& m_recorder;
    const DWORD m_failure;
    std::mutex m_mutex;
    std::vector<NotificationGate*> m_gates; // guarded by m_mutex; those of open sessions
};

class RecordingSharingBackend final : public sharing::SharingBackend {
public:
    RecordingSharingBackend(std::unique_ptr<sharing::SharingBackend> inner, CallRecorder& recorder,
                            HRESULT failure)
        : m_inner(std::move(inner)), m_recorder(recorder), m_failure(failure) {}

    HRESULT CheckCall(sharing::SharingCall call, const GUID* connection) override;
    HRESULT QueryInstalled(bool* installed) override { return m_inner->QueryInstalled(installed); }
    HRESULT ListConnections(sharing::EnumerationPass pass, std::vector<GUID>* connections) override {
        return m_inner->ListConnections(pass, connections);
    }
    HRESULT ReadConnection(REFGUID connection, sharing::ConnectionRecord* record) override {
        return m_inner->ReadConnection(connection, record);
    }
    HRESULT SetSharing(REFGUID connection, sharing::SharingSide side) override {
        return m_inner->SetSharing(connection, side);
    }

private:
    const std::unique_ptr<sharing::SharingBackend> m_inner;
    CallRecorder& m_recorder;
    const HRESULT m_failure;
};

} // namespace pondwick::test
