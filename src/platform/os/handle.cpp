// Handle bookkeeping and the thread's last error. Only portable code lives here.
#include "platform/os/handle.h"

#include "platform/win/errors.h"

namespace pondwick::os {

// Pipes and other objects that never become signalled cannot be waited for.
DWORD KernelObject::Wait(DWORD) {
    ::SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

KernelObject* FromHandle(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    return static_cast<KernelObject*>(handle);
}

} // namespace pondwick::os

namespace {
thread_local DWORD t_lastError = 0;
}

BOOL CloseHandle(HANDLE handle) {
    pondwick::os::KernelObject* object = pondwick::os::FromHandle(handle);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    object->Drop();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    pondwick::os::KernelObject* object = pondwick::os::FromHandle(handle);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return object->Wait(milliseconds);
}

DWORD GetLastError() {
    return t_lastError;
}
void SetLastError(DWORD error) {
    t_lastError = error;
}
