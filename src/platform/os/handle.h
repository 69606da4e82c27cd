// Kernel objects behind HANDLE values: the common base that events, threads and processes share, and the
// calls that work on any handle. Only portable code lives here.
#pragma once

#include "platform/win/types.h"

#include <atomic>

#ifndef _WIN32
inline constexpr DWORD INFINITE = 0xFFFFFFFFu;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
// WAIT_TIMEOUT (258) is in platform/win/errors.h, where the platform keeps it too.

namespace pondwick::os {

// A handle points at one of these. Each open handle holds one reference; a running thread holds one more on
// its own object so that closing its handle early does not pull the object from under it.
class KernelObject {
public:
    KernelObject() = default;
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;
    virtual ~KernelObject() = default;

    void Retain() { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void Drop() {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
        }
    }

    // Returns WAIT_OBJECT_0 when signalled, WAIT_TIMEOUT when the time ran out, WAIT_FAILED when the object
    // cannot be waited for. Blocks.
    virtual DWORD Wait(DWORD milliseconds);

private:
    std::atomic<int> m_refs{1};
};

inline HANDLE ToHandle(KernelObject* object) {
    return static_cast<HANDLE>(object);
}
// Null and INVALID_HANDLE_VALUE give null.
KernelObject* FromHandle(HANDLE handle);

} // namespace pondwick::os

BOOL CloseHandle(HANDLE handle);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

DWORD GetLastError();
void SetLastError(DWORD error);
#endif
