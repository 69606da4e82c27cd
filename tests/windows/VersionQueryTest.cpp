// The system's version, as the chosen Windows machine answers it: the simulated machine from its settings
// file, the computer's own from the kernel, and neither through the sharing facility (whose calls tests can
// make fail).
#include "platform/os/version.h"
#include "platform/sharing/backend.h"
#include "sim/common/SimMachine.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

class VersionQueryTest : public ::testing::Test {
protected:
    // SetUp installs an observer that counts every call made through the sharing facility. Each
    // test then checks that the count is still zero after GetVersionExW, which shows the version
    // was not fetched through that facility.
    void SetUp() override {
        pondwick::sharing::SetCallObserver(
            [this](pondwick::sharing::SharingCall, const GUID*) { ++m_sharingCalls; });
    }
    void TearDown() override {
        // The observer captures `this`, so it is cleared before the fixture is destroyed.
        // Otherwise a later sharing call would increment a counter that no longer exists.
        pondwick::sharing::SetCallObserver({});
        // This returns the environment to the simulated machine and saves default-constructed
        // settings there. As a result, values such as the 6.1 saved by the first test do not carry
        // over into later tests.
        _putenv_s("PONDWICK_ENVIRONMENT", "sim");
        std::string error;
        EXPECT_TRUE(pondwick::sim::SaveMachineSettings({}, &error)) << error;
    }

    // Builds a zeroed OSVERSIONINFOW with only the size field filled in. The default is the
    // structure's own size; the refusal test passes two bytes less.
    static OSVERSIONINFOW Record(DWORD size = sizeof(OSVERSIONINFOW)) {
        OSVERSIONINFOW info{};
        info.dwOSVersionInfoSize = size;
        return info;
    }

    std::atomic<int> m_sharingCalls{0};
};

TEST_F(VersionQueryTest, TheSimulatedMachineAnswersWithItsSettings) {
    _putenv_s("PONDWICK_ENVIRONMENT", "sim");
    pondwick::sim::MachineSettings settings;
    settings.majorVersion = 6;
    settings.minorVersion = 1;
    std::string error;
    ASSERT_TRUE(pondwick::sim::SaveMachineSettings(settings, &error)) << error;

    OSVERSIONINFOW info = Record();
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwMajorVersion, 6u);
    EXPECT_EQ(info.dwMinorVersion, 1u);
    EXPECT_EQ(m_sharingCalls.load(), 0);
}

TEST_F(VersionQueryTest, TheComputersOwnMachineAsksTheKernelNotTheSharingFacility) {
    _putenv_s("PONDWICK_ENVIRONMENT", ""); // removes it: the computer's own machine
    OSVERSIONINFOW info = Record();
    ASSERT_TRUE(GetVersionExW(&info));
    // The computer's own version is not fixed, so this only checks for a lower bound and the NT
    // platform rather than exact numbers.
    EXPECT_GE(info.dwMajorVersion, 6u);
    EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_EQ(m_sharingCalls.load(), 0);
}

TEST_F(VersionQueryTest, ARecordOfAnotherSizeIsRefusedOnEitherMachine) {
    for (const char* environment : {"sim", ""}) {
        SCOPED_TRACE(environment);
        _putenv_s("PONDWICK_ENVIRONMENT", environment);
        // The record is two bytes short of the structure size. Clearing the last error first shows
        // that ERROR_INVALID_PARAMETER was set by this call.
        OSVERSIONINFOW info = Record(sizeof(OSVERSIONINFOW) - 2);
        SetLastError(0);
        EXPECT_FALSE(GetVersionExW(&info));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
}

} // namespace
