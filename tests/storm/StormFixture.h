// The real main window offscreen over a simulated wireless service hosted in the test, with a journal of what
// the service sent and what the window handled, each in order, and resolvers paced by the test: a resolver's
// poll interval is short, and a departing device's resolver is woken instead of slept out, so that thousands
// of joins and leaves fit in seconds.
#pragma once

#include "SimMachine.h"
#include "Watchdog.h"
#include "app/PondwickDlg.h"
#include "platform/ui/message_box.h"
#include "platform/wlansvc/backend.h"
#include "sim/wlan/InProcessBackend.h"
#include "sim/wlan/WlanService.h"
#include "support/BoxRecorder.h"
#include "support/TestEnvironment.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace pondwick::test {

// Where the window's resolvers and the window's waits for them meet.
class ResolverPacing {
public:
    // A resolver's pause between polls: short, and cut shorter when a window starts waiting for a resolver.
    void Poll();
    // The window's wait for a departing device's resolver: returns once some resolver has ended since the
    // last return, or after `boundMs`. Window thread.
    void AwaitResolverEnd(DWORD boundMs);
    // From the debug output, once per resolver, after the resolver has let go of its device.
    void ResolverEnded();
    int EndedCount() const { return m_ended.load(); }
    // True when `count` resolvers have ended before `bound` ran out.
    bool WaitEnded(int count, std::chrono::seconds bound);

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;      // resolvers' polls
    std::condition_variable m_endChange; // the window's waits and the final one
    std::uint64_t m_wakeGeneration = 0;  // guarded by m_mutex
    int m_endedSeen = 0;                 // guarded by m_mutex; what the window's last wait saw
    std::atomic<int> m_ended{0};         // written under m_mutex, read anywhere
};

class StormDlg : public CPondwickDlg {
public:
    explicit StormDlg(ResolverPacing& pacing) : m_pacing(pacing) {}
    using CPondwickDlg::m_Devices;
    using CPondwickDlg::m_ListClients;

protected:
    // The window's console tools are no part of the storm.
    void RunConsoleTool(LPCWSTR) override {}
    void PauseWindowThread(DWORD milliseconds) override { m_pacing.AwaitResolverEnd(milliseconds); }

private:
    ResolverPacing& m_pacing;
};

// The window toolkit and resources come before the window, which loads its icon when constructed.
struct StormToolkit {
    StormToolkit();
};

class StormTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs `body` in the window's modal loop; the window is ended afterwards unless the body closed it.
    void WithWindow(const std::function<void()>& body);
    // Handles the window's messages until `done` holds; fails with the journal's state when it never does.
    bool WaitFor(const std::function<bool()>& done);

    // The service's notifications so far, in the order it sent them.
    std::vector<wlansvc::Notification> Sent();
    int SentCount() const { return m_sentCount.load(); }
    // Blocks until the service has sent at least `count` notifications or `stop` holds.
    void AwaitSent(int count, const std::atomic<bool>& stop);
    // Blocks until the window has handled at least `count` notification lines or `release` holds.
    void AwaitHandled(int count, const std::atomic<bool>& release);
    // Sets `flag` and wakes every AwaitSent and AwaitHandled.
    void Raise(std::atomic<bool>& flag);
    // The window's activity lines about notifications (state changes, joins and leaves), without stamps.
    std::vector<WString> Handled();
    int HandledCount() const { return m_handledCount.load(); }
    WString LastHandled();
    std::string Describe();

    StormToolkit m_toolkit;
    IsolatedSettings m_settings;
    TempSimDirectory m_simDir;
    ResolverPacing m_pacing;
    sim::WlanService m_service;
    sim::InProcessBackend m_backend{m_service};
    std::unique_ptr<StormDlg> m_pDlg = std::make_unique<StormDlg>(m_pacing);
    std::unique_ptr<Watchdog> m_pWatchdog;
    BoxRecorder m_boxRecorder;
    std::vector<ui::ModalRequest>& m_boxes = m_boxRecorder.boxes; // window thread only

private:
    sim::WlanService::ListenerId m_recorder = 0;
    std::mutex m_mutex;
    std::condition_variable m_journalChange;
    std::vector<wlansvc::Notification> m_sent; // guarded by m_mutex
    std::vector<WString> m_handled;            // guarded by m_mutex
    std::atomic<int> m_sentCount{0};           // written under m_mutex, read anywhere
    std::atomic<int> m_handledCount{0};        // written under m_mutex, read anywhere
    std::atomic<int> m_joinsHandled{0};        // each starts one resolver
    // Last, as it uses all of the above from the window's and the resolvers' threads.
    DebugCapture m_capture{[this](std::string_view text) { OnDebugText(text); }};

    void OnDebugText(std::string_view text);
};

} // namespace pondwick::test
