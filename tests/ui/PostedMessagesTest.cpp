/*
 * Four threads each post 50 numbered application messages to a ProbeDialog, which records every
 * one with the thread that handled it; the test then checks the count, the thread and the
 * per-thread order.
 */
#include "platform/ui/testing.h"
#include "ui/ProbeDialog.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace test = pondwick::ui::test;

// Messages posted from other threads are handled on the window thread, each thread's in the order posted.
TEST(PostedMessages, ArriveOnTheWindowThreadInOrder) {
    test::StartToolkit(ProbeResources());
    constexpr int kThreads = 4;
    constexpr int kPerThread = 50;
    ProbeDialog dlg;
    // With endAfter at 200, the dialog ends only once every message has arrived, and its end code
    // is the last message's wParam.
    dlg.endAfter = kThreads * kPerThread;
    const std::thread::id windowThread = std::this_thread::get_id();
    test::RunModalUntilEnded(dlg, [&] {
        const HWND window = dlg.GetSafeHwnd();
        std::vector<std::thread> posters;
        for (int t = 0; t < kThreads; ++t) {
            posters.emplace_back([window, t] {
                for (int i = 0; i < kPerThread; ++i) {
                    EXPECT_TRUE(PostMessageW(window, WM_APP + 1, static_cast<WPARAM>(t), i));
                }
            });
        }
        for (auto& poster : posters) {
            poster.join();
        }
    });
    ASSERT_EQ(dlg.seen.size(), static_cast<std::size_t>(kThreads * kPerThread));
    std::vector<LPARAM> next(kThreads, 0);
    for (const auto& message : dlg.seen) {
        EXPECT_EQ(message.thread, windowThread);
        EXPECT_EQ(message.message, WM_APP + 1);
        // next[t] is the lParam expected next from thread t, so threads may interleave but each
        // thread's messages must arrive as 0, 1, 2 and so on.
        EXPECT_EQ(message.lParam, next[message.wParam]++);
    }
}

} // namespace
