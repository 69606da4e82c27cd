// The seam under the sharing interfaces: what a sharing backend (the simulated machine today, a real one
// later) must provide, which backend is active, and the hooks tests use. Only portable code lives here.
#pragma once

#include "platform/sharing/module.h"
#include "platform/sharing/netcon.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pondwick::sharing {

// Every platform call of the sharing facility that can fail. The names are the calls' own; fault injection
// and the call observer use them.
enum class SharingCall {
    LoadLibraryW,
    GetProcAddress,
    CoInitializeEx,
    CoCreateInstance,
    get_SharingInstalled,
    get_EnumEveryConnection,
    get__NewEnum,
    QueryInterface,
    Next,
    Reset,
    GetProperties,
    get_INetSharingConfigurationForINetConnection,
    get_SharingEnabled,
    get_SharingConnectionType,
    EnableSharing,
    DisableSharing,
};

std::string_view SharingCallName(SharingCall call);
// False for a name that is not one of the calls above.
bool SharingCallFromName(std::string_view name, SharingCall* call);
std::vector<SharingCall> AllSharingCalls();

enum class SharingSide { Off, Public, Private };

// One connection as the backend knows it.
struct ConnectionRecord {
    GUID guid{};
    WString name;
    WString deviceName;
    NETCON_STATUS status = NCS_DISCONNECTED;
    NETCON_MEDIATYPE mediaType = NCM_NONE;
    DWORD characteristics = 0;
    CLSID clsidThisObject{};
    CLSID clsidUiObject{};
    SharingSide sharing = SharingSide::Off;
};

// Which pass over the connections an enumeration is on: a Reset starts a later one.
enum class EnumerationPass { First, Later };

// A backend owns the machine's connections and their sharing. Every method may block (a backend may wait for
// a file lock or a service) and may be called from any thread; results are HRESULTs.
class SharingBackend {
public:
    virtual ~SharingBackend() = default;

    // S_OK, or the failure armed for this call (for the given connection, when the call concerns one). A
    // failure armed once is used up by the call that receives it.
    virtual HRESULT CheckCall(SharingCall call, const GUID* connection) = 0;
    virtual HRESULT QueryInstalled(bool* installed) = 0;
    // The connections in enumeration order.
    virtual HRESULT ListConnections(EnumerationPass pass, std::vector<GUID>* connections) = 0;
    // HRESULT_FROM_WIN32(ERROR_NOT_FOUND) for a connection that no longer exists.
    virtual HRESULT ReadConnection(REFGUID connection, ConnectionRecord* record) = 0;
    virtual HRESULT SetSharing(REFGUID connection, SharingSide side) = 0;
};

// The active backend: the one installed below, else the platform's default (the simulated machine).
SharingBackend& ActiveSharingBackend();
// Installs a backend for the whole process, or the default again with null. Call only while no sharing
// object is alive.
void SetSharingBackend(std::unique_ptr<SharingBackend> backend);

// For tests: sees every call of the list above as it is made, before its fault check, with its connection
// when it has one. An empty function removes it. Called on the thread that makes the call: the sharing thread
// (sharing_thread.h) for every call but the module loading, which stays on the caller's.
void SetCallObserver(std::function<void(SharingCall call, const GUID* connection)> observer);

// For tests: sharing objects and properties blocks handed out and not yet released or freed.
int LiveObjectCount();
int LivePropertiesBlockCount();

// Used by the facility's own objects.
HRESULT CheckCall(SharingCall call, const GUID* connection = nullptr);
void CountObject(int delta);

} // namespace pondwick::sharing
