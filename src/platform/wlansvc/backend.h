// The seam under the hosted-network client API: a wireless service the calls are carried to. The simulated
// service (over its socket or hosted in the process) is the first backend; others can stand beside it. Only
// portable code lives here.
#pragma once

#include "platform/win/errors.h"
#include "platform/win/guid.h"
#include "platform/win/types.h"
#include "platform/wlansvc/protocol/Diagnosis.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace pondwick::wlansvc {

// One notification as the service sent it: any source, code and data size.
struct Notification {
    DWORD source = 0;
    DWORD code = 0;
    std::vector<BYTE> data;
};

// Receives every notification the service sends to a session, in order. Called on a thread of the backend;
// it must only queue the notification and return.
class NotificationListener {
public:
    virtual void OnServiceNotification(const Notification& notification) = 0;

protected:
    ~NotificationListener() = default;
};

struct PeerStatus {
    BYTE mac[6];
    DWORD authState;
};

struct ServiceStatus {
    DWORD state = 0;
    GUID ipDeviceId{};
    BYTE bssid[6]{};
    ULONG channelFrequency = 0;
    std::vector<PeerStatus> peers;
};

struct SecondaryKey {
    std::vector<BYTE> data; // a passphrase keeps its terminating zero; empty when there is no key
    bool passphrase = false;
    bool persistent = false;
};

using MacAddress = std::array<BYTE, 6>;

// One device's counters as the service keeps them: `received` is what it downloaded, `sent` what it uploaded.
struct DeviceCounters {
    MacAddress mac{};
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
};

// One client connection. Every call returns a Win32 error code, 0 on success.
class Session {
public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    virtual ~Session() = default;

    virtual DWORD RegisterNotification(DWORD source) = 0;
    virtual DWORD InitSettings() = 0;
    virtual DWORD QueryProperty(DWORD opcode, std::vector<BYTE>& data, DWORD& valueType) = 0;
    virtual DWORD SetProperty(DWORD opcode, const std::vector<BYTE>& data) = 0;
    virtual DWORD QueryStatus(ServiceStatus& status) = 0;
    virtual DWORD QuerySecondaryKey(SecondaryKey& key) = 0;
    virtual DWORD SetSecondaryKey(const SecondaryKey& key) = 0;
    virtual DWORD StartUsing() = 0;
    virtual DWORD StopUsing() = 0;
    virtual DWORD ForceStop() = 0;
    // Ends the connection. Once it has returned the listener is never called again. Blocks.
    virtual void Close() = 0;
};

class Backend {
public:
    Backend() = default;
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;
    virtual ~Backend() = default;

    // Connects a new session whose notifications go to `listener` until the session is closed. Blocks.
    virtual DWORD Open(NotificationListener* listener, std::unique_ptr<Session>& session) = 0;
    // For calls the client library serves itself (memory allocation): the failure the service has been told
    // to inject into `call`, or 0.
    virtual DWORD TakeFault(std::string_view call) = 0;
    // The service's own diagnosis of why a hotspot would not work. ERROR_NOT_SUPPORTED from a service that
    // gives none (the system's own); otherwise the codes of Open. Blocks.
    virtual DWORD Diagnose(std::vector<protocol::DiagnosisCheck>& checks);

    // What a service can do about single devices beyond the hosted-network API. A backend whose service
    // cannot answers ERROR_NOT_SUPPORTED, as these defaults do; otherwise the codes of Open, or the
    // service's. Each blocks. Every device the service counts, in no particular order.
    virtual DWORD QueryUsage(std::vector<DeviceCounters>& usage) {
        usage.clear();
        return ERROR_NOT_SUPPORTED;
    }
    // Ends a joined device's association now (ERROR_NOT_FOUND when it is not joined).
    virtual DWORD Kick(const MacAddress&) { return ERROR_NOT_SUPPORTED; }
    // Keeps a device out, and sends it off when joined; the service keeps the list across its restarts.
    virtual DWORD Block(const MacAddress&) { return ERROR_NOT_SUPPORTED; }
    // ERROR_NOT_FOUND when the device was not blocked.
    virtual DWORD Unblock(const MacAddress&) { return ERROR_NOT_SUPPORTED; }
    // The blocked devices, in the order they were blocked.
    virtual DWORD QueryBlocked(std::vector<MacAddress>& blocked) {
        blocked.clear();
        return ERROR_NOT_SUPPORTED;
    }
};

// The backend the calls use: the one installed for tests, otherwise the default for this platform.
Backend& CurrentBackend();
// The diagnosis of the wireless service the calls use (CurrentBackend's), or ERROR_NOT_SUPPORTED when the
// calls go to a service that gives none: Windows' own. Blocks.
DWORD DiagnoseWirelessService(std::vector<protocol::DiagnosisCheck>& checks);
// For tests: routes every later WlanOpenHandle to `backend` (not owned); null restores the default. Handles
// already open keep their backend.
void SetBackendForTesting(Backend* backend);
// True while a test's backend is installed.
bool TestingBackendInstalled();

// The default backend of this platform; defined by the platform's implementation file.
Backend& DefaultBackend();

} // namespace pondwick::wlansvc
