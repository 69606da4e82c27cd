/*
 * Tests fault injection. FailCall arms a named function to fail its nth call once with a chosen
 * error, on any thread or only on the thread that armed it, and ClearCallFailures disarms
 * everything. Attempt makes one real call of CreateEventW, CreateThread or CreatePipe and frees
 * what that call made.
 */
#include "platform/os/fault.h"

#include "platform/os/sync.h"
#include "platform/os/thread.h"
#include "platform/process/process.h"
#include "platform/win/errors.h"

#include <thread>

#include <gtest/gtest.h>

namespace {

DWORD Nothing(LPVOID) {
    return 0;
}

// Makes one call of the named function and says whether it succeeded, cleaning up what it made.
bool Attempt(const char* call) {
    const std::string_view name = call;
    if (name == "CreateEventW") {
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        return event != nullptr && CloseHandle(event);
    }
    if (name == "CreateThread") {
        HANDLE thread = CreateThread(nullptr, 0, Nothing, nullptr, 0, nullptr);
        return thread != nullptr && WaitForSingleObject(thread, INFINITE) == WAIT_OBJECT_0 &&
               CloseHandle(thread);
    }
    // Any other name falls through to CreatePipe.
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!CreatePipe(&read, &write, nullptr, 0)) {
        return false;
    }
    CloseHandle(read);
    CloseHandle(write);
    return true;
}

TEST(FaultInjection, FailsTheNthCallOnceWithTheChosenError) {
    static const char* const kCalls[] = {"CreateEventW", "CreateThread", "CreatePipe"};
    for (const char* call : kCalls) {
        // With n = 2, the first call succeeds, the second fails with ERROR_NOT_ENOUGH_MEMORY and
        // the third succeeds again. The second name is armed to show that another armed function
        // does not interfere.
        pondwick::os::FailCall(call, ERROR_NOT_ENOUGH_MEMORY, 2);
        pondwick::os::FailCall("SomethingElse", ERROR_ACCESS_DENIED);
        EXPECT_TRUE(Attempt(call)) << call;
        // Cleared so that the error code can only come from the injected failure.
        SetLastError(0);
        EXPECT_FALSE(Attempt(call)) << call;
        EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY) << call;
        EXPECT_TRUE(Attempt(call)) << call;
        pondwick::os::ClearCallFailures();
    }
}

TEST(FaultInjection, ScopeDecidesWhichThreadsFail) {
    static const struct {
        pondwick::os::FaultScope scope;
        bool otherThreadFails;
    } kCases[] = {{pondwick::os::FaultScope::ThisThread, false}, {pondwick::os::FaultScope::AnyThread, true}};
    for (const auto& c : kCases) {
        // With n = 1 the first call fails. The arming is done on the test thread, so under
        // ThisThread the other thread's call succeeds.
        pondwick::os::FailCall("CreateEventW", ERROR_NOT_ENOUGH_MEMORY, 1, c.scope);
        bool succeeded = false;
        std::thread other([&] { succeeded = Attempt("CreateEventW"); });
        other.join();
        EXPECT_EQ(!succeeded, c.otherThreadFails);
        pondwick::os::ClearCallFailures();
        // After clearing, the failure that ThisThread never used is gone from this thread too.
        EXPECT_TRUE(Attempt("CreateEventW"));
    }
}

} // namespace
