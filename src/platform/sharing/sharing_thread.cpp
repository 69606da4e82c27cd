// The sharing thread: a queue of calls served by one thread that keeps a multithreaded apartment for its
// whole life. Only portable code lives here.
#include "platform/sharing/sharing_thread.h"

#include "platform/sharing/call_wait.h"
#include "platform/sharing/com.h"
#include "platform/sharing/platform_com.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>

namespace pondwick::sharing {

namespace {

struct PendingCall {
    const std::function<HRESULT()>* call = nullptr; // owned by the waiting caller, alive until Finish
    HRESULT result = E_UNEXPECTED;                  // written by the sharing thread before Finish
    CallCompletion completion;
};

class SharingThread {
public:
    SharingThread() = default;
    SharingThread(const SharingThread&) = delete;
    SharingThread& operator=(const SharingThread&) = delete;

    void Start() {
        m_thread = std::thread([this] { Serve(); });
    }

    // False when the thread is ending and takes no more calls.
    bool Hand(const std::shared_ptr<PendingCall>& pending) {
        std::lock_guard lock(m_lock);
        if (m_bEnding) {
            return false;
        }
        m_queue.push_back(pending);
        m_wake.notify_one();
        return true;
    }

    // Blocks until the calls handed over are done and the apartment has ended.
    void EndAndJoin() {
        {
            std::lock_guard lock(m_lock);
            m_bEnding = true;
            m_wake.notify_one();
        }
        m_thread.join();
    }

    std::thread::id Id() const { return m_thread.get_id(); }

private:
    void Serve() {
        // The apartment the sharing objects need, started once for the thread's life. A failure is not
        // final: each call's own apartment check tries again.
        while (true) {
            std::shared_ptr<PendingCall> pending;
            {
                std::unique_lock lock(m_lock);
                m_wake.wait(lock, [this] { return m_bEnding || !m_queue.empty(); });
                if (m_queue.empty()) {
                    break;
                }
                pending = std::move(m_queue.front());
                m_queue.pop_front();
            }
            pending->result = (*pending->call)();
            pending->completion.Finish();
        }
    }

    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<PendingCall>> m_queue; // guarded by m_lock
    bool m_bEnding = false;                           // guarded by m_lock
};

// Lock order: g_lifeLock before a thread's own lock. The thread is ended and joined outside g_lifeLock.
std::mutex g_lifeLock;
std::shared_ptr<SharingThread> g_thread; // guarded by g_lifeLock
int g_holds = 0;                         // guarded by g_lifeLock
std::mutex g_waitLock;
CallWait* g_wait = nullptr; // guarded by g_waitLock
std::atomic<int> g_apartmentStarts{0};
thread_local bool t_onSharingThread = false;
thread_local bool t_apartmentStarted = false; // the sharing thread's own apartment

std::shared_ptr<SharingThread> CurrentThread() {
    std::lock_guard lock(g_lifeLock);
    return g_thread;
}

} // namespace

CallWait* SetCallWait(CallWait* wait) {
    std::lock_guard lock(g_waitLock);
    CallWait* previous = g_wait;
    g_wait = wait;
    return previous;
}

CallWait* InstalledCallWait() {
    std::lock_guard lock(g_waitLock);
    return g_wait;
}

HRESULT HoldSharingThread() {
    std::lock_guard lock(g_lifeLock);
    if (g_holds == 0) {
        try {
            auto thread = std::make_shared<SharingThread>();
            thread->Start();
            g_thread = std::move(thread);
        } catch (const std::system_error&) {
            return E_OUTOFMEMORY;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
    ++g_holds;
    return S_OK;
}

void LetGoSharingThread() {
    std::shared_ptr<SharingThread> ending;
    {
        std::lock_guard lock(g_lifeLock);
        if (g_holds == 0) {
            return;
        }
        if (--g_holds == 0) {
            ending = std::move(g_thread);
        }
    }
    if (ending == nullptr) {
        return;
    }
    // The apartment ends on the thread that started it, after every call handed over before.
    const std::function<HRESULT()> endApartment = [] {
        if (t_apartmentStarted) {
            PlatformCoUninitialize();
            t_apartmentStarted = false;
        }
        return S_OK;
    };
    auto pending = std::make_shared<PendingCall>();
    pending->call = &endApartment;
    if (ending->Hand(pending)) {
        pending->completion.WaitBlocking();
    }
    ending->EndAndJoin();
}

HRESULT RunOnSharingThread(const std::function<HRESULT()>& call, WithoutSharingThread without) {
    if (t_onSharingThread) {
        return call();
    }
    std::shared_ptr<SharingThread> thread = CurrentThread();
    std::shared_ptr<PendingCall> pending;
    try {
        pending = std::make_shared<PendingCall>();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // Every call first makes sure of the thread's apartment, so that a failed start is tried again.
    const std::function<HRESULT()> inApartment = [&call] {
        t_onSharingThread = true;
        if (!t_apartmentStarted) {
            const HRESULT hr = PlatformCoInitializeEx(nullptr, COINIT_MULTITHREADED);
            if (FAILED(hr)) {
                return hr;
            }
            t_apartmentStarted = true;
            ++g_apartmentStarts;
        }
        return call();
    };
    pending->call = &inApartment;
    if (thread == nullptr || !thread->Hand(pending)) {
        return without == WithoutSharingThread::RunHere ? call() : CO_E_NOTINITIALIZED;
    }
    if (CallWait* wait = InstalledCallWait(); wait != nullptr) {
        wait->Wait(pending->completion);
    }
    pending->completion.WaitBlocking();
    return pending->result;
}

std::thread::id SharingThreadId() {
    std::shared_ptr<SharingThread> thread = CurrentThread();
    return thread != nullptr ? thread->Id() : std::thread::id{};
}

int SharingThreadApartmentStarts() {
    return g_apartmentStarts.load();
}

} // namespace pondwick::sharing
