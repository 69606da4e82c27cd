/*
 * Wraps the wireless-service and sharing backends so that every call is first reported to a
 * CallRecorder, which logs its name and may make it return the configured failure instead of
 * reaching the inner backend. RecordingWlanBackend::Open places a NotificationGate between each
 * inner session and its listener, and keeps the gate listed until the session closes, so
 * notifications of all open sessions can be held and released together. CallRecorder keeps the
 * call log, per-name counts and planned fault under one mutex. Start resets all of them; Stop ends
 * logging and failing.
 */
#include "CallRecorder.h"

#include "platform/win/errors.h"

#include <algorithm>

namespace pondwick::test {

namespace {

// One client connection whose calls the recorder sees first, under the names of the client library's calls.
class RecordingSession final : public wlansvc::Session {
public:
    // The session owns the gate and the inner session; the backend and recorder are held by
    // reference and must outlive it.
    RecordingSession(std::unique_ptr<NotificationGate> gate, std::unique_ptr<wlansvc::Session> inner,
                     RecordingWlanBackend& backend, CallRecorder& recorder, DWORD failure)
        : m_gate(std::move(gate)), m_inner(std::move(inner)), m_backend(backend), m_recorder(recorder),
          m_failure(failure) {}
    // Closing here drops the gate from the backend's list before the gate is destroyed, so a later
    // HoldNotifications cannot reach it.
    ~RecordingSession() override { Close(); }

    // Every override follows the same pattern: when the recorder picks this call, the failure code
    // is returned and the inner session is never called, so the service is left unchanged.
    DWORD RegisterNotification(DWORD source) override {
        return Fails("WlanRegisterNotification") ? m_failure : m_inner->RegisterNotification(source);
    }
    DWORD InitSettings() override {
        return Fails("WlanHostedNetworkInitSettings") ? m_failure : m_inner->InitSettings();
    }
    DWORD QueryProperty(DWORD opcode, std::vector<BYTE>& data, DWORD& valueType) override {
        return Fails("WlanHostedNetworkQueryProperty") ? m_failure
                                                       : m_inner->QueryProperty(opcode, data, valueType);
    }
    DWORD SetProperty(DWORD opcode, const std::vector<BYTE>& data) override {
        return Fails("WlanHostedNetworkSetProperty") ? m_failure : m_inner->SetProperty(opcode, data);
    }
    DWORD QueryStatus(wlansvc::ServiceStatus& status) override {
        return Fails("WlanHostedNetworkQueryStatus") ? m_failure : m_inner->QueryStatus(status);
    }
    DWORD QuerySecondaryKey(wlansvc::SecondaryKey& key) override {
        return Fails("WlanHostedNetworkQuerySecondaryKey") ? m_failure : m_inner->QuerySecondaryKey(key);
    }
    DWORD SetSecondaryKey(const wlansvc::SecondaryKey& key) override {
        return Fails("WlanHostedNetworkSetSecondaryKey") ? m_failure : m_inner->SetSecondaryKey(key);
    }
    DWORD StartUsing() override {
        return Fails("WlanHostedNetworkStartUsing") ? m_failure : m_inner->StartUsing();
    }
    DWORD StopUsing() override {
        return Fails("WlanHostedNetworkStopUsing") ? m_failure : m_inner->StopUsing();
    }
    DWORD ForceStop() override {
        return Fails("WlanHostedNetworkForceStop") ? m_failure : m_inner->ForceStop();
    }
    void Close() override {
        // The inner session is closed first so that it stops sending to the gate, and only then is
        // the gate unlisted.
        m_inner->Close();
        m_backend.Forget(m_gate.get());
    }

private:
    // The call is recorded even when it does not fail.
    bool Fails(std::string_view call) { return m_recorder.Take(call); }

    // The inner session sends to the gate until it is closed, so it goes first.
    const std::unique_ptr<NotificationGate> m_gate;
    const std::unique_ptr<wlansvc::Session> m_inner;
    RecordingWlanBackend& m_backend;
    CallRecorder& m_recorder;
    const DWORD m_failure;
};

} // namespace

// Clearing the counts makes occurrence numbers count from this Start.
void CallRecorder::Start(std::optional<PlannedFault> fault) {
    std::lock_guard lock(m_mutex);
    m_recording = true;
    m_calls.clear();
    m_seen.clear();
    m_fault = std::move(fault);
    m_taken = false;
}

// The log and the taken flag are kept, so Calls and FaultTaken still report the finished run.
void CallRecorder::Stop() {
    std::lock_guard lock(m_mutex);
    m_recording = false;
    m_fault.reset();
}

std::vector<std::string> CallRecorder::Calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

bool CallRecorder::FaultTaken() const {
    std::lock_guard lock(m_mutex);
    return m_taken;
}

// Example: with fault {"X", 1, lasting false}, the first X sees occurrence 0 and passes, the
// second sees 1 and fails, and the third sees 2 and passes. With lasting set, the third also
// fails.
bool CallRecorder::Take(std::string_view call) {
    std::lock_guard lock(m_mutex);
    if (!m_recording) {
        return false;
    }
    m_calls.emplace_back(call);
    // The transparent comparator lets a string_view look up the map directly; a string is built
    // only for a new name.
    auto it = m_seen.find(call);
    if (it == m_seen.end()) {
        it = m_seen.emplace(std::string(call), 0).first;
    }
    const int occurrence = it->second++;
    if (m_fault && m_fault->call == call &&
        (occurrence == m_fault->occurrence || (m_fault->lasting && occurrence > m_fault->occurrence))) {
        m_taken = true;
        return true;
    }
    return false;
}

// Forwarding happens under the lock, so a new notification cannot overtake the held ones a
// concurrent Release is delivering.
void NotificationGate::OnServiceNotification(const wlansvc::Notification& notification) {
    std::lock_guard lock(m_mutex);
    if (m_holding) {
        m_held.push_back(notification);
    } else {
        m_target->OnServiceNotification(notification);
    }
}

void NotificationGate::Hold() {
    std::lock_guard lock(m_mutex);
    m_holding = true;
}

// Held notifications go out in arrival order before the list is cleared.
void NotificationGate::Release() {
    std::lock_guard lock(m_mutex);
    m_holding = false;
    for (const wlansvc::Notification& notification : m_held) {
        m_target->OnServiceNotification(notification);
    }
    m_held.clear();
}

DWORD RecordingWlanBackend::Open(wlansvc::NotificationListener* listener,
                                 std::unique_ptr<wlansvc::Session>& session) {
    // A chosen failure returns before any gate or inner session exists, and `session` is left
    // untouched.
    if (m_recorder.Take("WlanOpenHandle")) {
        return m_failure;
    }
    auto gate = std::make_unique<NotificationGate>(listener);
    std::unique_ptr<wlansvc::Session> inner;
    // If the inner Open fails, the gate is destroyed here without ever being listed.
    if (const DWORD error = m_inner.Open(gate.get(), inner)) {
        return error;
    }
    {
        std::lock_guard lock(m_mutex);
        m_gates.push_back(gate.get());
    }
    session =
        std::make_unique<RecordingSession>(std::move(gate), std::move(inner), *this, m_recorder, m_failure);
    return ERROR_SUCCESS;
}

// Only gates of sessions open now are held; a session opened later starts unheld.
void RecordingWlanBackend::HoldNotifications() {
    std::lock_guard lock(m_mutex);
    for (NotificationGate* gate : m_gates) {
        gate->Hold();
    }
}

void RecordingWlanBackend::ReleaseNotifications() {
    std::lock_guard lock(m_mutex);
    for (NotificationGate* gate : m_gates) {
        gate->Release();
    }
}

void RecordingWlanBackend::Forget(NotificationGate* gate) {
    std::lock_guard lock(m_mutex);
    std::erase(m_gates, gate);
}

// The recorder decides first; otherwise the inner backend's own decision stands.
DWORD RecordingWlanBackend::TakeFault(std::string_view call) {
    return m_recorder.Take(call) ? m_failure : m_inner.TakeFault(call);
}

// The sharing call is recorded under its name. The other sharing methods pass straight through and
// are neither recorded nor failed.
HRESULT RecordingSharingBackend::CheckCall(sharing::SharingCall call, const GUID* connection) {
    return m_recorder.Take(sharing::SharingCallName(call)) ? m_failure : m_inner->CheckCall(call, connection);
}

} // namespace pondwick::test
