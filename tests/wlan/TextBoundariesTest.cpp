#include "HostedNetworkFixture.h"
#include "platform/win/errors.h"
#include "wlan/DefaultKeySetting.h"
#include "wlan/WlanHostedNetwork.h"

#include <fstream>
#include <string>

namespace {

constexpr HRESULT kBadLength = static_cast<HRESULT>(0x80070018);
constexpr HRESULT kBadFormat = static_cast<HRESULT>(0x8007000B);

std::u16string Repeat(const char16_t* unit, int count) {
    std::u16string text;
    for (int i = 0; i < count; ++i) {
        text += unit;
    }
    return text;
}

void UseCodePage(const char* codePage) {
    setenv("PONDWICK_ACP", codePage, 1);
}

TEST_F(HostedNetworkTest, NetworkNameBoundariesInBothCodePages) {
    static const struct {
        const char* codePage;
        std::u16string name;
        HRESULT expected;
        std::u16string readBack; // what the cache then holds
    } kCases[] = {
        {"65001", Repeat(u"a", 32), S_OK, Repeat(u"a", 32)},
        {"65001", Repeat(u"a", 33), kBadLength, u"Before"},
        {"65001", u"", E_INVALIDARG, u"Before"},
        {"65001", Repeat(u"\u00e9", 16), S_OK, Repeat(u"\u00e9", 16)}, // 32 bytes
        {"65001", Repeat(u"\u00e9", 17), kBadLength, u"Before"},       // 34 bytes
        {"65001", u"ab\xd800", S_OK, u"ab?"},                          // unpaired surrogate
        {"1252", Repeat(u"\u00e9", 32), S_OK, Repeat(u"\u00e9", 32)},
        {"1252", Repeat(u"\u00e9", 33), kBadLength, u"Before"},
        {"1252", u"Snow\u2603", S_OK, u"Snow?"}, // not in the code page
        {"1252", u"Euro\u20ac", S_OK, u"Euro\u20ac"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.codePage << " " << c.name.size());
        UseCodePage(c.codePage);
        CWlanHostedNetwork manager;
        ASSERT_EQ(manager.Open(), S_OK);
        ASSERT_EQ(manager.ApplyConnectionSettings(u"Before", 5), S_OK);
        m_service.SetFault("WlanHostedNetworkSetProperty", ERROR_BUSY, pondwick::sim::FaultMode::Always);
        if (c.expected == S_OK) {
            m_service.ClearFault("WlanHostedNetworkSetProperty");
        }
        EXPECT_EQ(manager.ApplyConnectionSettings(c.name, 6), c.expected);
        if (c.expected != S_OK) {
            EXPECT_TRUE(FaultStillPending("WlanHostedNetworkSetProperty")) << "the service was called";
        }
        std::u16string name;
        DWORD peers = 0;
        EXPECT_EQ(manager.QueryNetworkName(name), S_OK);
        EXPECT_EQ(manager.QueryMaxPeers(peers), S_OK);
        EXPECT_EQ(name, c.readBack);
        EXPECT_EQ(peers, c.expected == S_OK ? 6u : 5u);
        m_service.ClearFault({});
    }
}

TEST_F(HostedNetworkTest, KeyBoundariesInBothCodePages) {
    static const struct {
        const char* codePage;
        std::u16string key;
        HRESULT expected;
        std::u16string readBack;
    } kCases[] = {
        {"65001", Repeat(u"k", 7), kBadFormat, {}},
        {"65001", Repeat(u"k", 8), S_OK, Repeat(u"k", 8)},
        {"65001", Repeat(u"k", 63), S_OK, Repeat(u"k", 63)},
        {"65001", Repeat(u"k", 64), kBadFormat, {}},
        {"65001", std::u16string(u"kkkkkkkk\0\0", 10), S_OK, Repeat(u"k", 8)},
        {"65001", std::u16string(u"kkkkkkk\0", 8), kBadFormat, {}},
        {"65001", std::u16string(u"\0\0", 2), kBadFormat, {}},
        {"65001", u"", kBadFormat, {}},
        {"65001", Repeat(u"\u2603", 21), S_OK, Repeat(u"\u2603", 21)}, // 63 bytes
        {"65001", Repeat(u"\u2603", 22), kBadFormat, {}},              // 66 bytes
        {"65001", u"password\xdc00", kBadFormat, {}},
        {"1252", u"passw\u00f6rd", S_OK, u"passw\u00f6rd"},
        {"1252", u"pass\u2603word", kBadFormat, {}},
        {"1252", Repeat(u"\u00f6", 63), S_OK, Repeat(u"\u00f6", 63)},
        {"1252", Repeat(u"\u00f6", 64), kBadFormat, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.codePage << " " << c.key.size());
        UseCodePage(c.codePage);
        m_service.Reset();
        CWlanHostedNetwork manager;
        ASSERT_EQ(manager.Open(), S_OK);
        EXPECT_EQ(manager.ApplyKey(c.key), c.expected);
        pondwick::wlansvc::SecondaryKey stored;
        ASSERT_EQ(m_service.QuerySecondaryKey(stored), 0u);
        if (c.expected == S_OK) {
            std::u16string key;
            EXPECT_EQ(manager.QueryKey(key), S_OK);
            EXPECT_EQ(key, c.readBack);
            EXPECT_TRUE(stored.persistent);
        } else {
            EXPECT_TRUE(stored.data.empty()) << "the service was called";
        }
    }
}

TEST_F(HostedNetworkTest, QueryKeyInstallsTheDefaultWhenNoKeyCanBeShown) {
    const std::vector<BYTE> binary(32, 0xAB);
    const std::vector<BYTE> invalidUtf8{0xFF, 0xFE, 'a', 'b', 'c', 'd', 'e', 'f', 0};
    static const struct {
        const char* what;
        bool setKey;
        bool passphrase;
        bool invalid;
    } kCases[] = {
        {"no key", false, false, false},
        {"a binary key", true, false, false},
        {"bytes invalid in the code page", true, true, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        m_service.Reset();
        if (c.setKey) {
            pondwick::wlansvc::SecondaryKey key;
            key.data = c.invalid ? invalidUtf8 : binary;
            key.passphrase = c.passphrase;
            key.persistent = true;
            ASSERT_EQ(m_service.SetSecondaryKey(key), 0u);
        }
        CWlanHostedNetwork manager;
        ASSERT_EQ(manager.Open(), S_OK);
        std::u16string key;
        EXPECT_EQ(manager.QueryKey(key), S_OK);
        EXPECT_EQ(key, u"SoftApDefault98760");
        pondwick::wlansvc::SecondaryKey stored;
        ASSERT_EQ(m_service.QuerySecondaryKey(stored), 0u);
        EXPECT_TRUE(stored.passphrase);
        EXPECT_EQ(std::string(stored.data.begin(), stored.data.end()), std::string("SoftApDefault98760", 19));
    }
}

TEST_F(HostedNetworkTest, AFailedDefaultInstallLeavesTheKeyTextAlone) {
    CWlanHostedNetwork manager;
    ASSERT_EQ(manager.Open(), S_OK);
    m_service.SetFault("WlanHostedNetworkSetSecondaryKey", ERROR_ACCESS_DENIED,
                       pondwick::sim::FaultMode::Once);
    std::u16string key = u"untouched";
    EXPECT_EQ(manager.QueryKey(key), E_ACCESSDENIED);
    EXPECT_EQ(key, u"untouched");
}

TEST_F(HostedNetworkTest, TheDefaultKeySettingFallsBackWhenOutOfRange) {
    const std::string configDir = testing::TempDir() + "pondwick-config-" + std::to_string(getpid());
    ASSERT_EQ(system(("mkdir -p '" + configDir + "/pondwick'").c_str()), 0);
    static const struct {
        const char* environment; // null: unset
        const char* file;        // null: no file
        std::u16string expected;
    } kCases[] = {
        {nullptr, nullptr, u"SoftApDefault98760"},
        {"MyDefault1", nullptr, u"MyDefault1"},
        {"short77", nullptr, u"SoftApDefault98760"},
        {"0123456789012345678901234567890123456789012345678901234567890123", nullptr, u"SoftApDefault98760"},
        {"012345678901234567890123456789012345678901234567890123456789012", nullptr,
         u"012345678901234567890123456789012345678901234567890123456789012"},
        {nullptr, "other=1\ndefault_key=FromTheFile\n", u"FromTheFile"},
        {nullptr, "default_key=tiny\n", u"SoftApDefault98760"},
        {"FromEnvironment", "default_key=FromTheFile\n", u"FromEnvironment"},
    };
    setenv("XDG_CONFIG_HOME", configDir.c_str(), 1);
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message()
                     << (c.environment ? c.environment : "-") << " / " << (c.file ? c.file : "-"));
        if (c.environment != nullptr) {
            setenv("PONDWICK_DEFAULT_KEY", c.environment, 1);
        } else {
            unsetenv("PONDWICK_DEFAULT_KEY");
        }
        const std::string file = configDir + "/pondwick/pondwick.conf";
        std::remove(file.c_str());
        if (c.file != nullptr) {
            std::ofstream(file) << c.file;
        }
        EXPECT_EQ(GetDefaultKeySetting(), c.expected);
        m_service.Reset();
        CWlanHostedNetwork manager;
        ASSERT_EQ(manager.Open(), S_OK);
        std::u16string key;
        EXPECT_EQ(manager.QueryKey(key), S_OK);
        EXPECT_EQ(key, c.expected);
    }
    system(("rm -rf '" + configDir + "'").c_str());
}

} // namespace
