// The process's own standard handles over descriptors 0, 1 and 2. Only POSIX code lives here.
#include "platform/process/posix/file_object.h"
#include "platform/process/process.h"
#include "platform/win/errors.h"

#include <mutex>

using pondwick::process::detail::FileObject;

namespace {

std::mutex g_stdMutex;
HANDLE g_std[3];         // guarded by g_stdMutex
bool g_stdReady = false; // guarded by g_stdMutex

int Slot(DWORD which) {
    switch (which) {
    case STD_INPUT_HANDLE:
        return 0;
    case STD_OUTPUT_HANDLE:
        return 1;
    case STD_ERROR_HANDLE:
        return 2;
    default:
        return -1;
    }
}

// The objects over the process's own descriptors live as long as the process; they never close them.
void EnsureReady() {
    if (g_stdReady) {
        return;
    }
    static FileObject* const kStreams[3] = {
        new FileObject(0, FileObject::Access::Read, true, FileObject::Ownership::Borrowed),
        new FileObject(1, FileObject::Access::Write, true, FileObject::Ownership::Borrowed),
        new FileObject(2, FileObject::Access::Write, true, FileObject::Ownership::Borrowed),
    };
    for (int i = 0; i < 3; ++i) {
        // A caller that closes a standard handle by mistake must not free the object under everyone else.
        kStreams[i]->Retain();
        g_std[i] = pondwick::os::ToHandle(kStreams[i]);
    }
    g_stdReady = true;
}

} // namespace

HANDLE GetStdHandle(DWORD which) {
    const int slot = Slot(which);
    if (slot < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_HANDLE_VALUE;
    }
    std::lock_guard lock(g_stdMutex);
    EnsureReady();
    return g_std[slot];
}

BOOL SetStdHandle(DWORD which, HANDLE handle) {
    const int slot = Slot(which);
    if (slot < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard lock(g_stdMutex);
    EnsureReady();
    g_std[slot] = handle;
    return TRUE;
}

namespace pondwick::process {

void ActAsWindowedProgram() {
    std::lock_guard lock(g_stdMutex);
    EnsureReady();
    g_std[0] = g_std[1] = g_std[2] = nullptr;
}

} // namespace pondwick::process
