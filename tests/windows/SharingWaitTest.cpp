// The window thread's wait for a slow sharing call on Windows: the window repaints and its timer runs, while
// input and posted messages stay queued, not lost, until the call is done; the call's result comes back.
#include "platform/sharing/call_wait.h"
#include "platform/sharing/sharing_thread.h"

#include <condition_variable>
#include <mutex>
#include <windows.h>

#include <gtest/gtest.h>

namespace {

namespace sharing = pondwick::sharing;

// A one-shot latch: a Pass before Open blocks on the condition variable until Open notifies, and
// once Open has run every Pass returns at once.
class Gate {
public:
    void Open() {
        std::lock_guard lock(m_lock);
        m_bOpen = true;
        m_opened.notify_all();
    }
    void Pass() {
        std::unique_lock lock(m_lock);
        m_opened.wait(lock, [this] { return m_bOpen; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_opened;
    bool m_bOpen = false;
};

// What the window procedure saw. The AtRelease fields stay -1 until the gate opens, then hold the
// counts at that moment.
struct Seen {
    int ticks = 0;
    int paints = 0;
    int posted = 0;
    int keys = 0;
    int postedAtRelease = -1;
    int keysAtRelease = -1;
    Gate* release = nullptr;
};
// Global so that the window procedure, which gets no pointer to the test, can reach it.
Seen g_seen;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        ++g_seen.ticks;
        // Each tick invalidates the window so that the timer also drives paints.
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        ++g_seen.paints;
        // The gate opens only on a paint after at least one tick, so the call cannot finish unless
        // both ran during the wait. Clearing release keeps the snapshot from being taken twice.
        if (g_seen.ticks > 0 && g_seen.release != nullptr) {
            g_seen.postedAtRelease = g_seen.posted;
            g_seen.keysAtRelease = g_seen.keys;
            g_seen.release->Open();
            g_seen.release = nullptr;
        }
        return 0;
    }
    case WM_APP + 7:
        ++g_seen.posted;
        return 0;
    case WM_KEYDOWN:
        ++g_seen.keys;
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

TEST(SharingCallWait, TheWindowRepaintsAndTicksWhileACallIsSlowAndInputWaits) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"PondwickSharingWaitProbe";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 40, 30, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
    // Reset after UpdateWindow, so paints from showing the window are not counted.
    g_seen = Seen{};

    sharing::SetCallWait(&pondwick::ui::WindowThreadCallWait());
    ASSERT_EQ(sharing::HoldSharingThread(), S_OK);
    Gate release;
    g_seen.release = &release;
    // A command the user gave, and a posted event, both before the call: neither may run during it.
    PostMessageW(window, WM_KEYDOWN, 'A', 0);
    PostMessageW(window, WM_APP + 7, 0, 0);
    ASSERT_NE(SetTimer(window, 1, 10, nullptr), 0u);

    // The call blocks on the gate, which only Procedure opens. It therefore returns only if the
    // window thread kept dispatching timer and paint messages while it waited, and the error code
    // checks that the call's result is passed back.
    const HRESULT hr = sharing::RunOnSharingThread([&] {
        release.Pass();
        return E_ACCESSDENIED;
    });
    KillTimer(window, 1);

    EXPECT_EQ(hr, E_ACCESSDENIED);
    EXPECT_GT(g_seen.ticks, 0);
    EXPECT_GT(g_seen.paints, 0);
    // Zero at release shows that the key and the posted message were still queued while the call
    // ran.
    EXPECT_EQ(g_seen.keysAtRelease, 0);
    EXPECT_EQ(g_seen.postedAtRelease, 0);
    // They were held, not dropped.
    MSG message;
    while (PeekMessageW(&message, window, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&message);
    }
    EXPECT_EQ(g_seen.keys, 1);
    EXPECT_EQ(g_seen.posted, 1);

    sharing::LetGoSharingThread();
    EXPECT_EQ(sharing::SharingThreadId(), std::thread::id{});
    sharing::SetCallWait(nullptr);
    DestroyWindow(window);
    UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);
}

} // namespace
