#include "ScopedEnv.h"
#include "platform/os/version.h"
#include "platform/security/membership.h"
#include "sim/common/SimMachine.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

class SimulatedMachine : public testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() / ("pondwick-machine-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all);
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
    ASSERT_TRUE(pondwick::sim::SaveMachineSettings({false, 6, 1}, &error)) << error;
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwMajorVersion, 6u);
    EXPECT_EQ(info.dwMinorVersion, 1u);
    EXPECT_EQ(IsAdministrator(), FALSE);
}

TEST(Version, RefusesARecordOfTheWrongSize) {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = 148;
    EXPECT_FALSE(GetVersionExW(&info));
}

TEST(Membership, OnlyTheAdministratorsAliasCanBeBuilt) {
    PSID sid = nullptr;
    EXPECT_FALSE(AllocateAndInitializeSid(&SECURITY_NT_AUTHORITY_VALUE, 2, SECURITY_BUILTIN_DOMAIN_RID, 545,
                                          0, 0, 0, 0, 0, 0, &sid));
    EXPECT_EQ(sid, nullptr);
}

} // namespace
