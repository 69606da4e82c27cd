// Critical sections, events and interlocked operations on the C++ standard library. Only portable code
// lives here.
#include "platform/os/sync.h"

#include "platform/os/fault.h"
#include "platform/win/errors.h"

#include <chrono>
#include <condition_variable>
#include <new>

void InitializeCriticalSection(CRITICAL_SECTION* section) {
    section->mutex = new std::recursive_mutex;
}

void DeleteCriticalSection(CRITICAL_SECTION* section) {
    delete section->mutex;
    section->mutex = nullptr;
}

void EnterCriticalSection(CRITICAL_SECTION* section) {
    section->mutex->lock();
}
void LeaveCriticalSection(CRITICAL_SECTION* section) {
    section->mutex->unlock();
}

namespace {

class Event final : public pondwick::os::KernelObject {
public:
    Event(bool manualReset, bool signalled) : m_manualReset(manualReset), m_signalled(signalled) {}

    void Set() {
        // Notified with the mutex held: a waiter woken by this signal may close the last handle and destroy
        // the event as soon as it can take the mutex, so the condition variable must not be touched after
        // the mutex is released.
        std::lock_guard lock(m_mutex);
        m_signalled = true;
        if (m_manualReset) {
            m_changed.notify_all();
        } else {
            m_changed.notify_one();
        }
    }

    void Reset() {
        std::lock_guard lock(m_mutex);
        m_signalled = false;
    }

    DWORD Wait(DWORD milliseconds) override {
        std::unique_lock lock(m_mutex);
        const auto ready = [this] { return m_signalled; };
        if (milliseconds == INFINITE) {
            m_changed.wait(lock, ready);
        } else if (!m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), ready)) {
            return WAIT_TIMEOUT;
        }
        // An auto-reset event lets exactly one waiter through per signal.
        if (!m_manualReset) {
            m_signalled = false;
        }
        return WAIT_OBJECT_0;
    }

private:
    const bool m_manualReset;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_signalled; // guarded by m_mutex
};

Event* EventFromHandle(HANDLE handle) {
    return dynamic_cast<Event*>(pondwick::os::FromHandle(handle));
}

} // namespace

HANDLE CreateEventW(void*, BOOL manualReset, BOOL initialState, LPCWSTR name) {
    if (pondwick::os::InjectedFailure("CreateEventW")) {
        return nullptr;
    }
    if (name != nullptr) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    Event* event = new (std::nothrow) Event(manualReset != FALSE, initialState != FALSE);
    if (event == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return pondwick::os::ToHandle(event);
}

BOOL SetEvent(HANDLE handle) {
    Event* event = EventFromHandle(handle);
    if (event == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A waiter released by this call may close the last handle at once; the object must outlive our notify.
    event->Retain();
    event->Set();
    event->Drop();
    return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
    Event* event = EventFromHandle(handle);
    if (event == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    event->Reset();
    return TRUE;
}

// The casts drop volatile: the builtins give the atomicity, volatile only says the value changes elsewhere.
LONG InterlockedIncrement(volatile LONG* value) {
    return __atomic_add_fetch(const_cast<LONG*>(value), 1, __ATOMIC_SEQ_CST);
}

LONG InterlockedDecrement(volatile LONG* value) {
    return __atomic_sub_fetch(const_cast<LONG*>(value), 1, __ATOMIC_SEQ_CST);
}

LONG InterlockedExchange(volatile LONG* target, LONG value) {
    return __atomic_exchange_n(const_cast<LONG*>(target), value, __ATOMIC_SEQ_CST);
}

LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand) {
    __atomic_compare_exchange_n(const_cast<LONG*>(target), &comparand, exchange, false, __ATOMIC_SEQ_CST,
                                __ATOMIC_SEQ_CST);
    return comparand;
}

PVOID InterlockedExchangePointer(PVOID volatile* target, PVOID value) {
    return __atomic_exchange_n(const_cast<PVOID*>(target), value, __ATOMIC_SEQ_CST);
}

PVOID InterlockedCompareExchangePointer(PVOID volatile* target, PVOID exchange, PVOID comparand) {
    __atomic_compare_exchange_n(const_cast<PVOID*>(target), &comparand, exchange, false, __ATOMIC_SEQ_CST,
                                __ATOMIC_SEQ_CST);
    return comparand;
}

LONG InterlockedRead(const volatile LONG* value) {
    return __atomic_load_n(const_cast<const LONG*>(value), __ATOMIC_SEQ_CST);
}

PVOID InterlockedReadPointer(PVOID const volatile* target) {
    return __atomic_load_n(const_cast<PVOID const*>(target), __ATOMIC_SEQ_CST);
}
