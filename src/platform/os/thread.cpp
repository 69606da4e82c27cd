// Threads on the C++ standard library. Only portable code lives here.
#include "platform/os/thread.h"

#include "platform/os/fault.h"
#include "platform/win/errors.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace {

std::atomic<DWORD> g_nextThreadId{1};
// The identity the calling thread answers with; 0 until it is first asked for, or set by Thread::Run.
thread_local DWORD t_threadId = 0;

class Thread final : public pondwick::os::KernelObject {
public:
    Thread(LPTHREAD_START_ROUTINE routine, LPVOID parameter, DWORD id)
        : m_routine(routine), m_parameter(parameter), m_id(id) {}

    void Run() {
        t_threadId = m_id;
        m_routine(m_parameter);
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        // The running thread's own reference, taken by CreateThread.
        Drop();
    }

    DWORD Wait(DWORD milliseconds) override {
        std::unique_lock lock(m_mutex);
        const auto finished = [this] { return m_finished; };
        if (milliseconds == INFINITE) {
            m_done.wait(lock, finished);
            return WAIT_OBJECT_0;
        }
        return m_done.wait_for(lock, std::chrono::milliseconds(milliseconds), finished) ? WAIT_OBJECT_0
                                                                                        : WAIT_TIMEOUT;
    }

private:
    const LPTHREAD_START_ROUTINE m_routine;
    const LPVOID m_parameter;
    const DWORD m_id;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false; // guarded by m_mutex
};

} // namespace

HANDLE CreateThread(void* securityAttributes, std::size_t stackSize, LPTHREAD_START_ROUTINE routine,
                    LPVOID parameter, DWORD creationFlags, DWORD* threadId) {
    if (pondwick::os::InjectedFailure("CreateThread")) {
        return nullptr;
    }
    if (securityAttributes != nullptr || stackSize != 0 || creationFlags != 0 || routine == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The identity is fixed before the thread starts, so that it and its creator see the same one.
    const DWORD id = g_nextThreadId.fetch_add(1);
    Thread* thread = new (std::nothrow) Thread(routine, parameter, id);
    if (thread == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    thread->Retain(); // held by the running thread until its routine returns
    try {
        std::thread([thread] { thread->Run(); }).detach();
    } catch (const std::system_error&) {
        thread->Drop();
        thread->Drop();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (threadId != nullptr) {
        *threadId = id;
    }
    return pondwick::os::ToHandle(thread);
}

void Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD GetCurrentThreadId() {
    if (t_threadId == 0) {
        t_threadId = g_nextThreadId.fetch_add(1);
    }
    return t_threadId;
}
