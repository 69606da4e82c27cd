// The ICS manager's sharing calls run on one thread of their own, whatever thread calls the manager, and the
// calling thread stays free to run its window while it waits.
#include "IcsTestFixture.h"
#include "platform/sharing/backend.h"
#include "platform/sharing/call_wait.h"
#include "platform/sharing/com.h"
#include "platform/sharing/sharing_thread.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

namespace pondwick::test {
namespace {

using sharing::SharingCall;

// A one-shot signal between two threads.
class Signal {
public:
    void Set() {
        std::lock_guard lock(m_lock);
        m_bSet = true;
        m_changed.notify_all();
    }
    void Wait() {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] { return m_bSet; });
    }
    bool IsSet() {
        std::lock_guard lock(m_lock);
        return m_bSet;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_bSet = false;
};

class SharingThreadTest : public IcsTest {
protected:
    void TearDown() override {
        sharing::SetCallWait(nullptr);
        IcsTest::TearDown();
        // The last apartment end joined the sharing thread.
        EXPECT_EQ(sharing::SharingThreadId(), std::thread::id{});
    }

    // Records the thread of every sharing call from now on.
    void RecordThreads() {
        sharing::SetCallObserver([this](SharingCall call, const GUID*) {
            // Loading the network-connections module and finding its export touch no sharing object; they
            // stay on the caller's thread.
            if (call == SharingCall::LoadLibraryW || call == SharingCall::GetProcAddress) {
                return;
            }
            std::lock_guard lock(m_lock);
            m_threads.insert(std::this_thread::get_id());
            m_seen.insert(call);
        });
    }

    std::mutex m_lock;
    std::set<std::thread::id> m_threads; // guarded by m_lock
    std::set<SharingCall> m_seen;        // guarded by m_lock
};

TEST_F(SharingThreadTest, EverySharingCallRunsOnOneThreadThatIsNotTheCallers) {
    WriteMachine({Conn(1), Conn(2), Conn(3, NCM_LAN, NCS_DISCONNECTED)});
    RecordThreads();
    ASSERT_EQ(CIcsController::Create(m_pController), S_OK);
    EXPECT_EQ(m_pController->ShareConnection(TestGuid(1), TestGuid(2)), S_OK);
    m_pController->SaveSharingState();
    EXPECT_EQ(m_pController->DisableAllSharing(), S_OK);
    m_pController->RestoreSharingState();
    EXPECT_EQ(m_pController->Refresh(), S_OK);
    const std::thread::id sharingThread = sharing::SharingThreadId();
    CIcsController::Destroy(m_pController);

    std::lock_guard lock(m_lock);
    ASSERT_EQ(m_threads.size(), 1u);
    EXPECT_EQ(*m_threads.begin(), sharingThread);
    EXPECT_NE(*m_threads.begin(), std::this_thread::get_id());
    // Manager creation, enumeration, properties, configuration and the switching of sharing all went there.
    for (SharingCall call :
         {SharingCall::CoInitializeEx, SharingCall::CoCreateInstance, SharingCall::get_SharingInstalled,
          SharingCall::get_EnumEveryConnection, SharingCall::get__NewEnum, SharingCall::QueryInterface,
          SharingCall::Next, SharingCall::Reset, SharingCall::GetProperties,
          SharingCall::get_INetSharingConfigurationForINetConnection, SharingCall::get_SharingEnabled,
          SharingCall::get_SharingConnectionType, SharingCall::EnableSharing, SharingCall::DisableSharing}) {
        EXPECT_EQ(m_seen.count(call), 1u) << sharing::SharingCallName(call);
    }
}

// Two callers, each with its own count of starts and its own model, share the one apartment, started once.
TEST_F(SharingThreadTest, TheApartmentIsStartedOnceOnTheSharingThread) {
    WriteMachine({Conn(1), Conn(2)});
    const int startsBefore = sharing::SharingThreadApartmentStarts();
    ASSERT_EQ(CIcsController::Create(m_pController), S_OK);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), RPC_E_CHANGED_MODE);
    CoUninitialize();
    EXPECT_EQ(sharing::ApartmentDepth(), 1);

    HRESULT otherStart = E_FAIL;
    HRESULT otherCreate = E_FAIL;
    int otherDepth = -1;
    std::thread other([&] {
        // Another thread may ask for the other model: its count is its own.
        otherStart = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        INetSharingManager* manager = nullptr;
        otherCreate = CoCreateInstance(CLSID_NetSharingManager, nullptr, CLSCTX_ALL, IID_INetSharingManager,
                                       reinterpret_cast<void**>(&manager));
        if (manager != nullptr) {
            VARIANT_BOOL installed = VARIANT_FALSE;
            EXPECT_EQ(manager->get_SharingInstalled(&installed), S_OK);
            manager->Release();
        }
        CoUninitialize();
        otherDepth = sharing::ApartmentDepth();
    });
    other.join();
    EXPECT_EQ(otherStart, S_OK);
    EXPECT_EQ(otherCreate, S_OK);
    EXPECT_EQ(otherDepth, 0);
    EXPECT_EQ(m_pController->ShareConnection(TestGuid(1), TestGuid(2)), S_OK);
    EXPECT_EQ(sharing::SharingThreadApartmentStarts(), startsBefore + 1);
}

// While a sharing call is slow, the calling thread runs whatever its installed wait gives it to run (the
// window's repaints and timers, in the program), and then gets the call's result.
class TickingWait final : public sharing::CallWait {
public:
    explicit TickingWait(std::function<void()> tick) : m_tick(std::move(tick)) {}

    // From any thread: run the tick on the waiting thread.
    void Poke() {
        std::lock_guard guard(m_lock);
        m_bPoked = true;
        m_woken.notify_all();
    }

    void Wait(sharing::CallCompletion& call) override {
        call.SetWaker([this] { Poke(); });
        // Done is asked outside m_lock: the waker takes m_lock under the completion's own lock.
        while (!call.Done()) {
            {
                std::unique_lock guard(m_lock);
                m_woken.wait(guard, [this] { return m_bPoked; });
                m_bPoked = false;
            }
            m_tick();
        }
        call.SetWaker({});
    }

private:
    std::function<void()> m_tick;
    std::mutex m_lock;
    std::condition_variable m_woken;
    bool m_bPoked = false; // guarded by m_lock
};

TEST_F(SharingThreadTest, ASlowCallLeavesTheCallerFreeToRunItsWindow) {
    WriteMachine({Conn(1), Conn(2)});
    ASSERT_EQ(CIcsController::Create(m_pController), S_OK);

    Signal release;
    Signal returned;
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id tickThread;
    int ticksWhileHeld = 0;
    TickingWait wait([&] {
        if (release.IsSet()) {
            return;
        }
        tickThread = std::this_thread::get_id();
        ticksWhileHeld += returned.IsSet() ? 0 : 1;
        release.Set();
    });
    sharing::SetCallObserver([&](SharingCall call, const GUID* connection) {
        if (call == SharingCall::EnableSharing && connection != nullptr && *connection == TestGuid(1)) {
            // Held until the waiting thread has run its tick.
            wait.Poke();
            release.Wait();
        }
    });
    sharing::SetCallWait(&wait);
    const HRESULT hr = m_pController->ShareConnection(TestGuid(1), TestGuid(2));
    returned.Set();
    sharing::SetCallWait(nullptr);
    sharing::SetCallObserver({});

    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(ticksWhileHeld, 1);
    EXPECT_EQ(tickThread, caller);
    EXPECT_EQ(SharingSides(), (std::vector<sharing::SharingSide>{sharing::SharingSide::Public,
                                                                 sharing::SharingSide::Private}));
}

// A failure made on the sharing thread comes back to the caller with its own code, whatever the call.
TEST_F(SharingThreadTest, AFailureComesBackToTheCallerWithItsCode) {
    static const struct {
        const char* call;
        HRESULT code;
    } kCases[] = {
        {"CoInitializeEx", static_cast<HRESULT>(0x80004005u)},
        {"CoCreateInstance", static_cast<HRESULT>(0x80040154u)},
        {"get_EnumEveryConnection", static_cast<HRESULT>(0x8007000Eu)},
        {"EnableSharing", static_cast<HRESULT>(0x80070005u)},
    };
    for (const auto& c : kCases) {
        WriteMachine({Conn(1), Conn(2)});
        ArmFault(c.call, c.code);
        CIcsController* controller = nullptr;
        HRESULT hr = CIcsController::Create(controller);
        if (controller != nullptr) {
            hr = controller->ShareConnection(TestGuid(1), TestGuid(2));
            CIcsController::Destroy(controller);
        }
        EXPECT_EQ(hr, c.code) << c.call;
        EXPECT_EQ(sharing::ApartmentDepth(), 0) << c.call;
        EXPECT_EQ(sharing::SharingThreadId(), std::thread::id{}) << c.call;
        EXPECT_EQ(sharing::LiveObjectCount(), 0) << c.call;
    }
}

// An object kept past the last apartment end is given back on the caller's thread, and nothing stays.
TEST_F(SharingThreadTest, AnObjectReleasedAfterTheLastEndIsStillFreed) {
    WriteMachine({Conn(1)});
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    INetSharingManager* manager = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_NetSharingManager, nullptr, CLSCTX_ALL, IID_INetSharingManager,
                               reinterpret_cast<void**>(&manager)),
              S_OK);
    CoUninitialize();
    EXPECT_EQ(sharing::SharingThreadId(), std::thread::id{});
    VARIANT_BOOL installed = VARIANT_FALSE;
    EXPECT_EQ(manager->get_SharingInstalled(&installed), CO_E_NOTINITIALIZED);
    EXPECT_EQ(manager->Release(), 0u);
    EXPECT_EQ(sharing::LiveObjectCount(), 0);
}

} // namespace
} // namespace pondwick::test
