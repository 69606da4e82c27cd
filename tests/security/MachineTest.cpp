/*
 * Checks the simulated machine's settings as Windows-style calls see them: the version and
 * administrator membership a fresh folder reports and what changes after new settings are saved,
 * the ANSI code page set through the machine command and read back in child processes, and the
 * refusal of a record of the wrong size and of a SID other than the one IsAdministrator builds.
 * Each fixture test points PONDWICK_SIM_DIR at a private folder of its own, removed afterwards.
 */
#include "ScopedEnv.h"
#include "platform/os/codepage.h"
#include "platform/os/version.h"
#include "platform/security/membership.h"
#include "sim/common/SimMachine.h"
#include "sim/ctl/MachineCommand.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

class SimulatedMachine : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps concurrent runs of the test binary apart, and the folder is made
        // owner-only before the variable points at it.
        m_dir = std::filesystem::temp_directory_path() / ("pondwick-machine-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all);
        // Held in an optional so the variable is set only once the folder's path is known, and it
        // goes with the fixture.
        m_env.emplace("PONDWICK_SIM_DIR", m_dir.string());
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::filesystem::path m_dir;
    std::optional<ScopedEnv> m_env;
};

BOOL IsAdministrator() {
    PSID administrators = nullptr;
    EXPECT_TRUE(AllocateAndInitializeSid(&SECURITY_NT_AUTHORITY_VALUE, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                         DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators));
    // Starts at -1, which is neither TRUE nor FALSE, so a check that never writes the result fails
    // the caller's comparison.
    BOOL member = -1;
    EXPECT_TRUE(CheckTokenMembership(nullptr, administrators, &member));
    FreeSid(administrators);
    return member;
}

TEST_F(SimulatedMachine, ReportsTheMembershipAndVersionItIsConfiguredWith) {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwMajorVersion, 10u); // a fresh machine: member, 10.0
    EXPECT_EQ(info.dwMinorVersion, 0u);
    EXPECT_EQ(IsAdministrator(), TRUE);

    std::string error;
    // Saves administrator off with version 6.1, which the next assertions read back through the
    // same calls as before.
    ASSERT_TRUE(pondwick::sim::SaveMachineSettings({false, 6, 1}, &error)) << error;
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwMajorVersion, 6u);
    EXPECT_EQ(info.dwMinorVersion, 1u);
    EXPECT_EQ(IsAdministrator(), FALSE);
}

// The code page reaches a program that starts after it was set, so each check runs in a child process of its
// own; the variable, where set, overrides it for one process.
TEST_F(SimulatedMachine, TheAnsiCodePageIsAMachineSetting) {
    // In the threadsafe style each child is a fresh run of this test, so it has its own pid and
    // folder, and the lines above save 1252 in that folder again.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(pondwick::sim::RunMachineCommand({"acp", "1252"}, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("acp=1252\n"), std::string::npos) << out.str();
    EXPECT_EQ(pondwick::sim::LoadMachineSettings().ansiCodePage, 1252u);
    EXPECT_TRUE(pondwick::sim::LoadMachineSettings().administrator); // the other settings stay
    // With the variable unset, the code page comes from the saved machine setting.
    EXPECT_EXIT(
        {
            unsetenv("PONDWICK_ACP");
            const UINT codePage = GetACP();
            std::filesystem::remove_all(m_dir); // the child's own folder; it skips the fixture's tear-down
            std::exit(codePage == CP_WINDOWS_1252 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // The variable takes precedence over the saved 1252, for this child alone.
    EXPECT_EXIT(
        {
            setenv("PONDWICK_ACP", "65001", 1);
            const UINT codePage = GetACP();
            std::filesystem::remove_all(m_dir);
            std::exit(codePage == CP_UTF8 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");

    static const struct {
        std::vector<std::string> args;
    } kRefused[] = {{{"acp", "437"}}, {{"acp", "1252x"}}, {{"acp", ""}}, {{"acp"}}};
    for (const auto& c : kRefused) {
        EXPECT_EQ(pondwick::sim::RunMachineCommand(c.args, out, err), 2);
    }
    EXPECT_EQ(pondwick::sim::LoadMachineSettings().ansiCodePage, 1252u);
    ASSERT_EQ(pondwick::sim::RunMachineCommand({"acp", "65001"}, out, err), 0) << err.str();
    EXPECT_EQ(pondwick::sim::LoadMachineSettings().ansiCodePage, 65001u);
}

TEST(Version, RefusesARecordOfTheWrongSize) {
    OSVERSIONINFOW info{};
    // A size the call does not accept makes it fail instead of filling the record.
    info.dwOSVersionInfoSize = 148;
    EXPECT_FALSE(GetVersionExW(&info));
}

TEST(Membership, OnlyTheAdministratorsAliasCanBeBuilt) {
    PSID sid = nullptr;
    // The call fails for this sub-authority and leaves the output pointer null.
    EXPECT_FALSE(AllocateAndInitializeSid(&SECURITY_NT_AUTHORITY_VALUE, 2, SECURITY_BUILTIN_DOMAIN_RID, 545,
                                          0, 0, 0, 0, 0, 0, &sid));
    EXPECT_EQ(sid, nullptr);
}

} // namespace
