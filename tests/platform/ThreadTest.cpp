/*
 * Tests the CreateThread emulation. The thread handle is signalled once the routine returns and
 * stays signalled, and closing the handle early does not stop the thread. Unsupported arguments
 * are refused, and the last error belongs to each thread. The routine and the test coordinate
 * through the two manual-reset events in Work.
 */
#include "platform/os/thread.h"

#include "platform/os/sync.h"
#include "platform/win/errors.h"

#include <atomic>

#include <gtest/gtest.h>

namespace {

struct Work {
    HANDLE go = nullptr;   // the routine waits for it
    HANDLE done = nullptr; // the routine sets it last
    std::atomic<DWORD> seenId{0};
};

// Records its id before it blocks on go, so the id is already set when the thread's handle is
// signalled.
DWORD Routine(LPVOID parameter) {
    auto* work = static_cast<Work*>(parameter);
    work->seenId = GetCurrentThreadId();
    WaitForSingleObject(work->go, INFINITE);
    SetEvent(work->done);
    return 0;
}

class ThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_work.go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_work.done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    void TearDown() override {
        CloseHandle(m_work.go);
        CloseHandle(m_work.done);
    }
    Work m_work;
};

TEST_F(ThreadTest, HandleIsSignalledWhenTheRoutineReturns) {
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, Routine, &m_work, 0, &id);
    ASSERT_NE(thread, nullptr);
    // The routine is held on go, so the thread has not ended yet.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    SetEvent(m_work.go);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    // A wait does not consume a thread handle's signal.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    EXPECT_EQ(m_work.seenId.load(), id); // the creator and the thread agree on its identity
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_TRUE(CloseHandle(thread));
}

TEST_F(ThreadTest, ClosingTheHandleEarlyLetsTheThreadFinish) {
    HANDLE thread = CreateThread(nullptr, 0, Routine, &m_work, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(CloseHandle(thread));
    SetEvent(m_work.go);
    EXPECT_EQ(WaitForSingleObject(m_work.done, INFINITE), WAIT_OBJECT_0);
}

TEST_F(ThreadTest, UnsupportedArgumentsAreRefused) {
    static const struct {
        std::size_t stackSize;
        DWORD flags;
        LPTHREAD_START_ROUTINE routine;
    } kCases[] = {{4096, 0, Routine}, {0, 4, Routine}, {0, 0, nullptr}};
    for (const auto& c : kCases) {
        SetLastError(0);
        // A nonzero stack size, flags of 4 and a null routine are each refused.
        EXPECT_EQ(CreateThread(nullptr, c.stackSize, c.routine, &m_work, c.flags, nullptr), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

TEST(LastError, BelongsToEachThread) {
    SetLastError(42);
    // Starts at 1, so the new thread's initial last error of 0 shows up as a change.
    std::atomic<DWORD> seen{1};
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            static_cast<std::atomic<DWORD>*>(p)->store(GetLastError());
            SetLastError(7);
            return 0;
        },
        &seen, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_EQ(seen.load(), 0u);
    EXPECT_EQ(GetLastError(), 42u);
}

} // namespace
