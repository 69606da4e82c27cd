/*
 * A producer thread alternates started and stopped notifications into a sink, while the test
 * thread, woken by each posted message, drains the queue. The test checks that all 2000 arrive in
 * order and that nothing is left afterwards.
 */
#include "core/NotificationSink.h"
#include "platform/os/thread.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

// Wakes the consumer the way the window's message loop would.
class SignallingTarget final : public pondwick::ui::MessageTarget {
public:
    // This is an auto-reset event, so several posts between two waits leave a single signal. That
    // is enough, because each wake drains the whole queue.
    SignallingTarget() : m_hPosted(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~SignallingTarget() override { CloseHandle(m_hPosted); }
    bool Post(UINT message, WPARAM, LPARAM) override {
        EXPECT_EQ(message, WM_HOSTED_NETWORK_EVENT);
        return SetEvent(m_hPosted) != FALSE;
    }
    HANDLE m_hPosted;
};

struct Producer {
    CNotificationSink* sink;
    int count;
};

DWORD Produce(LPVOID parameter) {
    auto* producer = static_cast<Producer*>(parameter);
    for (int i = 0; i < producer->count; ++i) {
        if (i % 2 == 0) {
            producer->sink->NotifyNetworkStarted();
        } else {
            producer->sink->NotifyNetworkStopped();
        }
    }
    return 0;
}

TEST(NotificationSinkThreads, EveryNotificationFromTheServiceThreadReachesTheDrainInOrder) {
    constexpr int kCount = 2000;
    SignallingTarget target;
    const HWND window = pondwick::ui::RegisterMessageTarget(&target);
    {
        CNotificationSink sink(window);
        Producer producer{&sink, kCount};
        // The thread gets a pointer to producer, which points to the sink, and both live on this
        // stack. Waiting for the thread before the scope ends keeps them alive while it runs.
        HANDLE thread = CreateThread(nullptr, 0, Produce, &producer, 0, nullptr);
        ASSERT_NE(thread, nullptr);

        std::vector<DWORD> kinds;
        while (static_cast<int>(kinds.size()) < kCount) {
            // Every notification is followed by a message unless one was already on its way, so waiting for
            // the message and draining can never miss one.
            ASSERT_EQ(WaitForSingleObject(target.m_hPosted, INFINITE), WAIT_OBJECT_0);
            while (CHostedNetworkNotification* notification = sink.GetNextNotification()) {
                kinds.push_back(notification->m_nKind);
                notification->Release();
            }
        }
        ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
        CloseHandle(thread);
        for (int i = 0; i < kCount; ++i) {
            // Even positions must be started and odd ones stopped, matching the order in which the
            // producer sent them.
            ASSERT_EQ(kinds[i], i % 2 == 0 ? HNN_STARTED : HNN_STOPPED) << i;
        }
        EXPECT_EQ(sink.GetNextNotification(), nullptr);
    }
    pondwick::ui::UnregisterMessageTarget(window);
}

} // namespace
