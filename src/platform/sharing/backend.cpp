// The active sharing backend, the call names, and the hooks tests use. Only portable code lives here.
#include "platform/sharing/backend.h"

#include "platform/sharing/default_backend.h"

#include <atomic>
#include <mutex>

namespace pondwick::sharing {

namespace {

struct CallName {
    SharingCall call;
    std::string_view name;
};

// One entry per SharingCall; both lookups scan it linearly, and its order is the order
// AllSharingCalls returns.
constexpr CallName kCallNames[] = {
    {SharingCall::LoadLibraryW, "LoadLibraryW"},
    {SharingCall::GetProcAddress, "GetProcAddress"},
    {SharingCall::CoInitializeEx, "CoInitializeEx"},
    {SharingCall::CoCreateInstance, "CoCreateInstance"},
    {SharingCall::get_SharingInstalled, "get_SharingInstalled"},
    {SharingCall::get_EnumEveryConnection, "get_EnumEveryConnection"},
    {SharingCall::get__NewEnum, "get__NewEnum"},
    {SharingCall::QueryInterface, "QueryInterface"},
    {SharingCall::Next, "Next"},
    {SharingCall::Reset, "Reset"},
    {SharingCall::GetProperties, "GetProperties"},
    {SharingCall::get_INetSharingConfigurationForINetConnection,
     "get_INetSharingConfigurationForINetConnection"},
    {SharingCall::get_SharingEnabled, "get_SharingEnabled"},
    {SharingCall::get_SharingConnectionType, "get_SharingConnectionType"},
    {SharingCall::EnableSharing, "EnableSharing"},
    {SharingCall::DisableSharing, "DisableSharing"},
};

std::mutex g_backendLock;
std::unique_ptr<SharingBackend> g_backend; // guarded by g_backendLock
std::mutex g_observerLock;
std::function<void(SharingCall, const GUID*)> g_observer; // guarded by g_observerLock
std::atomic<int> g_liveObjects{0};

} // namespace

std::string_view SharingCallName(SharingCall call) {
    for (const CallName& entry : kCallNames) {
        if (entry.call == call) {
            return entry.name;
        }
    }
    // Any value missing from the table gives "?".
    return "?";
}

bool SharingCallFromName(std::string_view name, SharingCall* call) {
    for (const CallName& entry : kCallNames) {
        // Names compare exactly, with letter case; on failure *call is left untouched.
        if (entry.name == name) {
            *call = entry.call;
            return true;
        }
    }
    return false;
}

std::vector<SharingCall> AllSharingCalls() {
    std::vector<SharingCall> calls;
    for (const CallName& entry : kCallNames) {
        calls.push_back(entry.call);
    }
    return calls;
}

SharingBackend& ActiveSharingBackend() {
    std::lock_guard lock(g_backendLock);
    if (!g_backend) {
        // The default backend is made on first use, under the lock, so two threads asking at once
        // still get a single backend.
        g_backend = CreateDefaultSharingBackend();
    }
    return *g_backend;
}

void SetSharingBackend(std::unique_ptr<SharingBackend> backend) {
    std::lock_guard lock(g_backendLock);
    // Replacing the backend destroys the previous one, so references from earlier
    // ActiveSharingBackend calls must no longer be in use; null makes the next call build the
    // default again.
    g_backend = std::move(backend);
}

void SetCallObserver(std::function<void(SharingCall, const GUID*)> observer) {
    std::lock_guard lock(g_observerLock);
    g_observer = std::move(observer);
}

HRESULT CheckCall(SharingCall call, const GUID* connection) {
    {
        std::lock_guard lock(g_observerLock);
        if (g_observer) {
            // The observer runs under g_observerLock and before the backend's check, so it also
            // sees calls the backend fails; it must not call SetCallObserver or CheckCall, because
            // that lock is not recursive.
            g_observer(call, connection);
        }
    }
    return ActiveSharingBackend().CheckCall(call, connection);
}

int LiveObjectCount() {
    return g_liveObjects.load();
}
void CountObject(int delta) {
    // Objects add one when handed out and subtract one when released; the atomic keeps counts from
    // several threads exact.
    g_liveObjects.fetch_add(delta);
}

} // namespace pondwick::sharing
