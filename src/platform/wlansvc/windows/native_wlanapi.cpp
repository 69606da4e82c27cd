// The hosted-network calls on Windows. In the simulated environment, or while a test has installed a
// backend, they go to the client library over the simulated service (wlanapi.cpp, built here under Sim*
// names). Otherwise they go to the system's wlanapi.dll, bound when first used: a system whose library lacks
// the hosted-network calls still starts the program, and each missing call fails with
// ERROR_CALL_NOT_IMPLEMENTED like any other failure of the service.
#include "platform/machine/windows/choice.h"
#include "platform/wlansvc/backend.h"
#include "platform/wlansvc/windows/sim_wlanapi.h"
#include "platform/wlansvc/wlanapi.h"

#include <mutex>

namespace {

// call_once makes concurrent first callers wait for a single load. The result is kept even when
// null, so a library that failed to load is not searched for again in this process.
HMODULE NativeLibrary() {
    static std::once_flag once;
    static HMODULE module = nullptr;
    std::call_once(once, [] {
        // From the system folder only, and the libraries it needs from there too, so that no copy beside the
        // program or in the current folder is picked up by an elevated program.
        module = LoadLibraryExW(TEXT("wlanapi.dll"), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        // A successful load, or any failure other than ERROR_INVALID_PARAMETER (the refusal of the
        // search flag), ends here with the current result.
        if (module != nullptr || GetLastError() != ERROR_INVALID_PARAMETER) {
            return;
        }
        // A Windows 7 without the update that brought the flag refuses it: the full path still keeps the
        // library itself from being found anywhere else.
        WCHAR folder[MAX_PATH];
        const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
        // Zero means the call failed. A length of MAX_PATH or more means the folder did not fit
        // the buffer, and the module then stays null.
        if (length == 0 || length >= MAX_PATH) {
            return;
        }
        const WString path = WString(folder, length) + TEXT("\\wlanapi.dll");
        module = LoadLibraryW(path.c_str());
    });
    return module;
}

// Gives null when the library did not load or lacks the export. GetProcAddress's result passes
// through a plain function-pointer type before the cast to the exact signature of the call.
template <typename Function>
Function Bind(const char* name) {
    HMODULE module = NativeLibrary();
    if (module == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The client library also carries the calls to the system's Mobile Hotspot when that was chosen.
bool Simulated() {
    // This is evaluated on every call, so a testing backend installed or removed later changes
    // where the next call goes.
    return pondwick::machine::SimulatedMachineChosen() || pondwick::wlansvc::TestingBackendInstalled() ||
           pondwick::machine::MobileHotspotBackend() != nullptr;
}

// Used when an export is missing. It sets the reason to unspecified when the caller passed one, so
// the reason never keeps a stale value, and it returns ERROR_CALL_NOT_IMPLEMENTED.
DWORD Missing(WLAN_HOSTED_NETWORK_REASON* failReason) {
    if (failReason != nullptr) {
        *failReason = wlan_hosted_network_reason_unspecified;
    }
    return ERROR_CALL_NOT_IMPLEMENTED;
}

} // namespace

// Each call below looks its export up once (the result, found or not, is kept) and forwards to it.
#define PONDWICK_NATIVE(name) static const auto native = Bind<decltype(&::name)>(#name)

// When Simulated() is true, no native export is looked up for this call.
DWORD WINAPI WlanOpenHandle(DWORD clientVersion, PVOID reserved, PDWORD negotiatedVersion,
                            PHANDLE clientHandle) {
    if (Simulated()) {
        return SimWlanOpenHandle(clientVersion, reserved, negotiatedVersion, clientHandle);
    }
    PONDWICK_NATIVE(WlanOpenHandle);
    if (native == nullptr) {
        // ERROR_MOD_NOT_FOUND means the library itself did not load; ERROR_CALL_NOT_IMPLEMENTED
        // means it loaded but lacks this export.
        return NativeLibrary() == nullptr ? ERROR_MOD_NOT_FOUND : ERROR_CALL_NOT_IMPLEMENTED;
    }
    return native(clientVersion, reserved, negotiatedVersion, clientHandle);
}

DWORD WINAPI WlanCloseHandle(HANDLE clientHandle, PVOID reserved) {
    if (Simulated()) {
        return SimWlanCloseHandle(clientHandle, reserved);
    }
    PONDWICK_NATIVE(WlanCloseHandle);
    // Without the export, every handle passed here is reported as invalid.
    return native != nullptr ? native(clientHandle, reserved) : ERROR_INVALID_HANDLE;
}

DWORD WINAPI WlanRegisterNotification(HANDLE clientHandle, DWORD notificationSource, WINBOOL ignoreDuplicate,
                                      WLAN_NOTIFICATION_CALLBACK callback, PVOID context, PVOID reserved,
                                      PDWORD previousNotificationSource) {
    if (Simulated()) {
        return SimWlanRegisterNotification(clientHandle, notificationSource, ignoreDuplicate, callback,
                                           context, reserved, previousNotificationSource);
    }
    PONDWICK_NATIVE(WlanRegisterNotification);
    // A library without the export has no notifications to offer, so the missing call fails like
    // the others.
    if (native == nullptr) {
        return ERROR_CALL_NOT_IMPLEMENTED;
    }
    return native(clientHandle, notificationSource, ignoreDuplicate, callback, context, reserved,
                  previousNotificationSource);
}

DWORD WINAPI WlanHostedNetworkInitSettings(HANDLE clientHandle, WLAN_HOSTED_NETWORK_REASON* failReason,
                                           PVOID reserved) {
    if (Simulated()) {
        return SimWlanHostedNetworkInitSettings(clientHandle, failReason, reserved);
    }
    PONDWICK_NATIVE(WlanHostedNetworkInitSettings);
    // The caller's reason pointer goes to Missing, so it reads unspecified when the export is
    // absent.
    return native != nullptr ? native(clientHandle, failReason, reserved) : Missing(failReason);
}

DWORD WINAPI WlanHostedNetworkQueryProperty(HANDLE clientHandle, WLAN_HOSTED_NETWORK_OPCODE opCode,
                                            DWORD* dataSize, PVOID* data, WLAN_OPCODE_VALUE_TYPE* valueType,
                                            PVOID reserved) {
    if (Simulated()) {
        return SimWlanHostedNetworkQueryProperty(clientHandle, opCode, dataSize, data, valueType, reserved);
    }
    PONDWICK_NATIVE(WlanHostedNetworkQueryProperty);
    // The property query has no reason out-parameter, so Missing gets null and only the code is
    // returned.
    return native != nullptr ? native(clientHandle, opCode, dataSize, data, valueType, reserved)
                             : Missing(nullptr);
}

DWORD WINAPI WlanHostedNetworkSetProperty(HANDLE clientHandle, WLAN_HOSTED_NETWORK_OPCODE opCode,
                                          DWORD dataSize, PVOID data, WLAN_HOSTED_NETWORK_REASON* failReason,
                                          PVOID reserved) {
    if (Simulated()) {
        return SimWlanHostedNetworkSetProperty(clientHandle, opCode, dataSize, data, failReason, reserved);
    }
    PONDWICK_NATIVE(WlanHostedNetworkSetProperty);
    return native != nullptr ? native(clientHandle, opCode, dataSize, data, failReason, reserved)
                             : Missing(failReason);
}

DWORD WINAPI WlanHostedNetworkQueryStatus(HANDLE clientHandle, WLAN_HOSTED_NETWORK_STATUS** status,
                                          PVOID reserved) {
    if (Simulated()) {
        return SimWlanHostedNetworkQueryStatus(clientHandle, status, reserved);
    }
    PONDWICK_NATIVE(WlanHostedNetworkQueryStatus);
    // The status query also has no reason out-parameter.
    return native != nullptr ? native(clientHandle, status, reserved) : Missing(nullptr);
}

DWORD WINAPI WlanHostedNetworkQuerySecondaryKey(HANDLE clientHandle, DWORD* keyLength, PUCHAR* keyData,
                                                BOOL* isPassPhrase, BOOL* persistent,
                                                WLAN_HOSTED_NETWORK_REASON* failReason, PVOID reserved) {
    if (Simulated()) {
        return SimWlanHostedNetworkQuerySecondaryKey(clientHandle, keyLength, keyData, isPassPhrase,
                                                     persistent, failReason, reserved);
    }
    PONDWICK_NATIVE(WlanHostedNetworkQuerySecondaryKey);
    // The secondary-key calls fill the caller's reason the same way through Missing.
    return native != nullptr
               ? native(clientHandle, keyLength, keyData, isPassPhrase, persistent, failReason, reserved)
               : Missing(failReason);
}

DWORD WINAPI WlanHostedNetworkSetSecondaryKey(HANDLE clientHandle, DWORD keyLength, PUCHAR keyData,
                                              BOOL isPassPhrase, BOOL persistent,
                                              WLAN_HOSTED_NETWORK_REASON* failReason, PVOID reserved) {
    if (Simulated()) {
        return SimWlanHostedNetworkSetSecondaryKey(clientHandle, keyLength, keyData, isPassPhrase, persistent,
                                                   failReason, reserved);
    }
    PONDWICK_NATIVE(WlanHostedNetworkSetSecondaryKey);
    return native != nullptr
               ? native(clientHandle, keyLength, keyData, isPassPhrase, persistent, failReason, reserved)
               : Missing(failReason);
}

DWORD WINAPI WlanHostedNetworkStartUsing(HANDLE clientHandle, WLAN_HOSTED_NETWORK_REASON* failReason,
                                         PVOID reserved) {
    if (Simulated()) {
        return SimWlanHostedNetworkStartUsing(clientHandle, failReason, reserved);
    }
    PONDWICK_NATIVE(WlanHostedNetworkStartUsing);
    return native != nullptr ? native(clientHandle, failReason, reserved) : Missing(failReason);
}

DWORD WINAPI WlanHostedNetworkStopUsing(HANDLE clientHandle, WLAN_HOSTED_NETWORK_REASON* failReason,
                                        PVOID reserved) {
    if (Simulated()) {
        return SimWlanHostedNetworkStopUsing(clientHandle, failReason, reserved);
    }
    PONDWICK_NATIVE(WlanHostedNetworkStopUsing);
    return native != nullptr ? native(clientHandle, failReason, reserved) : Missing(failReason);
}

DWORD WINAPI WlanHostedNetworkForceStop(HANDLE clientHandle, WLAN_HOSTED_NETWORK_REASON* failReason,
                                        PVOID reserved) {
    if (Simulated()) {
        return SimWlanHostedNetworkForceStop(clientHandle, failReason, reserved);
    }
    PONDWICK_NATIVE(WlanHostedNetworkForceStop);
    return native != nullptr ? native(clientHandle, failReason, reserved) : Missing(failReason);
}

// This returns a pointer, not a code, so the missing export is reported through the thread's last
// error with a null result.
PVOID WINAPI WlanAllocateMemory(DWORD size) {
    if (Simulated()) {
        return SimWlanAllocateMemory(size);
    }
    PONDWICK_NATIVE(WlanAllocateMemory);
    if (native == nullptr) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return nullptr;
    }
    return native(size);
}

// Without the export the call does nothing.
VOID WINAPI WlanFreeMemory(PVOID memory) {
    if (Simulated()) {
        SimWlanFreeMemory(memory);
        return;
    }
    PONDWICK_NATIVE(WlanFreeMemory);
    if (native != nullptr) {
        native(memory);
    }
}

// Only the simulated path has a backend to ask. Against the system library, diagnosis is
// ERROR_NOT_SUPPORTED.
DWORD pondwick::wlansvc::DiagnoseWirelessService(std::vector<protocol::DiagnosisCheck>& checks) {
    if (!Simulated()) {
        return ERROR_NOT_SUPPORTED;
    }
    return CurrentBackend().Diagnose(checks);
}
