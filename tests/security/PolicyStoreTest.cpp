/*
 * Checks the read-only policy store that stands in for the machine registry: a policy.reg file
 * under PONDWICK_POLICY_ROOT is parsed, and RegOpenKeyExW and RegGetValueW answer for the sharing
 * policy value from it. Each test gets its own root, named by process id and test name, and the
 * root is removed afterwards.
 */
#include "ScopedEnv.h"
#include "platform/security/registry.h"
#include "platform/win/errors.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace {

const WCHAR kKey[] = TEXT("SOFTWARE\\Policies\\Microsoft\\Windows\\Network Connections");

class PolicyStore : public testing::Test {
protected:
    void SetUp() override {
        m_root = std::filesystem::temp_directory_path() /
                 ("pondwick-policy-" + std::to_string(::getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_root / "etc/pondwick");
        m_env.emplace("PONDWICK_POLICY_ROOT", m_root.string());
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next registry call reads it.
    void Write(const std::string& text) { std::ofstream(m_root / "etc/pondwick/policy.reg") << text; }

    std::filesystem::path m_root;
    std::optional<ScopedEnv> m_env;
};

TEST_F(PolicyStore, ReadsTheSharingPolicyValueAsTheProgramAsksForIt) {
    // The cases, in order: no file; a file with another key only; the key without the value; a
    // dword 0; key and value names in lower case with CRLF line ends, read as 1; four hex bytes
    // taken as a DWORD; and five hex bytes or a string, refused for a DWORD read.
    static const struct {
        const char* file;
        LONG open;
        LONG read;
        DWORD value;
    } kCases[] = {
        {nullptr, ERROR_FILE_NOT_FOUND, 0, 0},
        {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n\"NC_ShowSharedAccessUI\"=dword:00000000\n",
         ERROR_FILE_NOT_FOUND, 0, 0},
        {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\Microsoft\\Windows\\Network Connections]\n", ERROR_SUCCESS,
         ERROR_FILE_NOT_FOUND, 0},
        {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\Microsoft\\Windows\\Network Connections]\n"
         "\"NC_ShowSharedAccessUI\"=dword:00000000\n",
         ERROR_SUCCESS, ERROR_SUCCESS, 0},
        {"[hkey_local_machine\\software\\policies\\microsoft\\windows\\network connections]\r\n"
         "\"nc_showsharedaccessui\"=dword:00000001\r\n",
         ERROR_SUCCESS, ERROR_SUCCESS, 1},
        {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\Microsoft\\Windows\\Network Connections]\n"
         "\"NC_ShowSharedAccessUI\"=hex:00,00,00,00\n",
         ERROR_SUCCESS, ERROR_SUCCESS, 0},
        {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\Microsoft\\Windows\\Network Connections]\n"
         "\"NC_ShowSharedAccessUI\"=hex:00,00,00,00,00\n",
         ERROR_SUCCESS, ERROR_UNSUPPORTED_TYPE, 0},
        {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\Microsoft\\Windows\\Network Connections]\n"
         "\"NC_ShowSharedAccessUI\"=\"0\"\n",
         ERROR_SUCCESS, ERROR_UNSUPPORTED_TYPE, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file != nullptr ? c.file : "(no store)");
        // Removed first so that a file from the previous case never carries over into the case
        // with no file.
        std::filesystem::remove(m_root / "etc/pondwick/policy.reg");
        if (c.file != nullptr) {
            Write(c.file);
        }
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key), c.open);
        // A key that did not open gives no handle to read from or close.
        if (c.open != ERROR_SUCCESS) {
            continue;
        }
        // No case expects 7, so a successful read that wrote nothing into the value would show.
        DWORD value = 7;
        DWORD size = sizeof value;
        EXPECT_EQ(
            RegGetValueW(key, nullptr, TEXT("NC_ShowSharedAccessUI"), RRF_RT_DWORD, nullptr, &value, &size),
            c.read);
        if (c.read == ERROR_SUCCESS) {
            EXPECT_EQ(value, c.value);
        }
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    }
}

TEST_F(PolicyStore, IsReadOnly) {
    HKEY key = nullptr;
    // Asking for write access is refused outright, and no handle comes back.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, 0x20006 /* KEY_WRITE */, &key),
              static_cast<LONG>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(key, nullptr);
}

} // namespace
