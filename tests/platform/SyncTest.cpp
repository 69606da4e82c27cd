/*
 * Tests the Windows-style synchronization calls from sync.h: events, critical sections and
 * interlocked operations. The event tests cover how many waits one signal satisfies under each
 * reset mode and how blocked threads are woken. They also cover closing an event as soon as its
 * wait returns, and the error codes for bad handles and named events. The critical section test
 * checks that the owner can reenter, and the interlocked tests check return values and that
 * concurrent increments are not lost.
 */
#include "platform/os/sync.h"

#include "platform/win/errors.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Each case waits twice with no signal in between: first with a zero timeout, then with 1 ms.
TEST(Event, ResetModeDecidesHowManyWaitsASignalSatisfies) {
    static const struct {
        BOOL manualReset;
        BOOL initial;
        DWORD first;
        DWORD second;
    } kCases[] = {
        {FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT}, // auto-reset: one wait takes the signal
        {TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0}, // manual-reset: stays signalled
        {FALSE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
        {TRUE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
    };
    for (const auto& c : kCases) {
        HANDLE event = CreateEventW(nullptr, c.manualReset, c.initial, nullptr);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(WaitForSingleObject(event, 0), c.first) << c.manualReset << c.initial;
        EXPECT_EQ(WaitForSingleObject(event, 1), c.second) << c.manualReset << c.initial;
        // Whatever the mode, ResetEvent after SetEvent leaves the event unsignalled.
        EXPECT_TRUE(SetEvent(event));
        EXPECT_TRUE(ResetEvent(event));
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
        EXPECT_TRUE(CloseHandle(event));
    }
}

TEST(Event, ManualResetReleasesEveryBlockedWaiter) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<std::thread> waiters;
    std::atomic<int> released{0};
    for (int i = 0; i < 4; ++i) {
        waiters.emplace_back([&] {
            // A waiter that starts only after SetEvent still passes, since a manual-reset event
            // stays signalled, so the count is 4 however the threads are scheduled.
            if (WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0) {
                ++released;
            }
        });
    }
    SetEvent(event);
    for (auto& waiter : waiters) {
        waiter.join();
    }
    EXPECT_EQ(released.load(), 4);
    CloseHandle(event);
}

TEST(Event, AutoResetLetsOneBlockedWaiterThroughPerSignal) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE passed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    constexpr int kWaiters = 4;
    std::atomic<int> through{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i) {
        waiters.emplace_back([&] {
            WaitForSingleObject(event, INFINITE);
            ++through;
            SetEvent(passed);
        });
    }
    // Each signal is followed by a wait on passed, so if one signal let two waiters through the
    // count would exceed i; a signal sent before any waiter blocks is held until one takes it.
    for (int i = 1; i <= kWaiters; ++i) {
        SetEvent(event);
        WaitForSingleObject(passed, INFINITE);
        EXPECT_EQ(through.load(), i);
    }
    for (auto& waiter : waiters) {
        waiter.join();
    }
    CloseHandle(passed);
    CloseHandle(event);
}

// The waiter closes the event as soon as it is released, while the setter may still be inside SetEvent.
TEST(Event, WaiterMayCloseTheEventTheMomentItIsReleased) {
    for (int i = 0; i < 200; ++i) {
        // i % 2 alternates auto-reset (even i) and manual-reset (odd i) events.
        HANDLE event = CreateEventW(nullptr, i % 2, FALSE, nullptr);
        std::thread setter([event] { SetEvent(event); });
        EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
        CloseHandle(event);
        setter.join();
    }
}

TEST(Event, BadCallsFailWithAReason) {
    SetLastError(0);
    EXPECT_EQ(CreateEventW(nullptr, FALSE, FALSE, TEXT("named")), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    // Both the null handle and INVALID_HANDLE_VALUE are refused by every call.
    for (HANDLE bad : {HANDLE(nullptr), INVALID_HANDLE_VALUE}) {
        SetLastError(0);
        EXPECT_FALSE(SetEvent(bad));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_EQ(WaitForSingleObject(bad, 0), WAIT_FAILED);
        EXPECT_FALSE(CloseHandle(bad));
    }
}

TEST(CriticalSection, OwnerReentersAndOthersWaitUntilItLeavesFully) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> inside{false};
    EnterCriticalSection(&section);
    EnterCriticalSection(&section);
    std::thread other([&] {
        // entered is set before this thread tries to enter, so it may not be blocked yet; the
        // check still holds because the main thread holds the section twice.
        SetEvent(entered);
        EnterCriticalSection(&section);
        EXPECT_FALSE(inside.load());
        LeaveCriticalSection(&section);
    });
    WaitForSingleObject(entered, INFINITE);
    inside = true;
    LeaveCriticalSection(&section);
    inside = false; // still held once: the other thread cannot be inside yet
    LeaveCriticalSection(&section);
    other.join();
    DeleteCriticalSection(&section);
    CloseHandle(entered);
}

TEST(Interlocked, ReturnValuesFollowThePlatform) {
    volatile LONG value = 5;
    EXPECT_EQ(InterlockedIncrement(&value), 6);
    EXPECT_EQ(InterlockedDecrement(&value), 5);
    EXPECT_EQ(InterlockedExchange(&value, 9), 5);
    // CompareExchange returns the value it found and stores 1 only when that value equals the
    // comparand; 9 is not 7.
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 7), 9); // no match: unchanged
    EXPECT_EQ(InterlockedRead(&value), 9);
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 9), 9);
    EXPECT_EQ(InterlockedRead(&value), 1);

    int a = 0;
    int b = 0;
    PVOID volatile pointer = &a;
    // The comparand is null but the pointer holds &a, so nothing is stored.
    EXPECT_EQ(InterlockedCompareExchangePointer(&pointer, &b, nullptr), &a);
    EXPECT_EQ(InterlockedExchangePointer(&pointer, &b), &a);
    EXPECT_EQ(InterlockedReadPointer(&pointer), &b);
}

TEST(Interlocked, CountsFromManyThreadsAddUp) {
    volatile LONG counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                InterlockedIncrement(&counter);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Four threads of 10000 increments each; any lost update would leave less than 40000.
    EXPECT_EQ(InterlockedRead(&counter), 40000);
}

} // namespace
