// How a thread waits while its sharing call runs on the sharing thread, and the hook through which the window
// framework lets the waiting window repaint and run its timers. Only portable code lives here.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace pondwick::sharing {

// The end of one sharing call, as the waiting thread sees it. The sharing thread finishes it; the waiting
// thread reads it.
class CallCompletion {
public:
    bool Done() const {
        std::lock_guard lock(m_lock);
        return m_bDone;
    }
    // Sets what the sharing thread calls, on its own thread, once the call is done; it must only wake the
    // waiter (post, signal), never block. It runs under the completion's lock: once SetWaker returns, a waker
    // it replaced is never called again. A waker set after the call is done is not called; check Done after
    // setting it.
    void SetWaker(std::function<void()> waker) {
        std::lock_guard lock(m_lock);
        m_waker = std::move(waker);
    }
    // Blocks the calling thread until the call is done, letting nothing else run on it.
    void WaitBlocking() {
        std::unique_lock lock(m_lock);
        m_done.wait(lock, [this] { return m_bDone; });
    }

    // The sharing thread's side.
    void Finish() {
        std::lock_guard lock(m_lock);
        m_bDone = true;
        m_done.notify_all();
        if (m_waker) {
            m_waker();
        }
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_done;
    bool m_bDone = false;          // guarded by m_lock
    std::function<void()> m_waker; // guarded by m_lock
};

// Waits on the calling thread until a sharing call is done. The window framework installs one that lets the
// calling thread's windows repaint and their timers run while it waits, and dispatches no input and no
// command, so that no operation of the window starts again in the middle of the one that waits.
class CallWait {
public:
    virtual ~CallWait() = default;
    virtual void Wait(CallCompletion& call) = 0;
};

// Installs the wait for the whole process, or the plain blocking one again with null; returns the one it
// replaces. The caller keeps the object alive while it is installed. Install while no sharing call runs.
CallWait* SetCallWait(CallWait* wait);
CallWait* InstalledCallWait();

} // namespace pondwick::sharing

namespace pondwick::ui {

// Defined by the window framework (platform/ui): its wait for sharing calls, to install with SetCallWait on
// the window thread before the first window opens. It lives as long as the process.
pondwick::sharing::CallWait& WindowThreadCallWait();

} // namespace pondwick::ui
