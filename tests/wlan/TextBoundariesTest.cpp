/*
 * Checks the text limits of the hosted network's settings under two ANSI code pages chosen through
 * PONDWICK_ACP. Network names may be up to 32 bytes and keys 8 to 63 bytes, each counted in bytes
 * of the selected code page. It also checks how characters missing from the code page and unpaired
 * surrogates are handled. Each case opens a fresh CWlanHostedNetwork against the fixture's
 * simulated service and reads back what was kept. The later tests cover QueryKey installing the
 * default key when the stored one cannot be shown, and how GetDefaultKeySetting picks its value
 * from the environment, the config file or a generated key.
 */
#include "HostedNetworkFixture.h"
#include "platform/os/codepage.h"
#include "platform/win/errors.h"
#include "wlan/DefaultKeySetting.h"
#include "wlan/WlanHostedNetwork.h"

#include <fstream>
#include <string>

namespace {

// Expected for a network name over 32 bytes; a key out of range gets kBadFormat instead, even when
// only its length is wrong.
constexpr HRESULT kBadLength = static_cast<HRESULT>(0x80070018);
constexpr HRESULT kBadFormat = static_cast<HRESULT>(0x8007000B);

WString Repeat(const WCHAR* unit, int count) {
    WString text;
    for (int i = 0; i < count; ++i) {
        text += unit;
    }
    return text;
}

// The key a config folder keeps for its computer, made on first need.
WString GeneratedKeyIn(const std::string& configDir) {
    // Reads the first line of the generated-key file under `configDir`/pondwick; when that file is
    // missing or empty, getline fails and the key is produced through the setting itself.
    std::ifstream in(configDir + "/pondwick/" + kGeneratedKeyFile);
    std::string line;
    if (!std::getline(in, line)) {
        // None yet: have the setting make it, with nothing configured.
        pondwick::test::ScopedEnv none("PONDWICK_DEFAULT_KEY", std::nullopt);
        return GetDefaultKeySetting();
    }
    // Converted from UTF-8 so it compares with the wide text GetDefaultKeySetting returns.
    return pondwick::os::Utf8ToUtf16(line);
}

void UseCodePage(const char* codePage) {
    // The overwrite flag 1 replaces the value left by the previous case; the variable stays set
    // for the rest of the process.
    setenv("PONDWICK_ACP", codePage, 1);
}

TEST_F(HostedNetworkTest, NetworkNameBoundariesInBothCodePages) {
    // Each case gives the code page, the name, the result expected from ApplyConnectionSettings
    // and the name the cache holds afterwards, which is "Before" whenever the name is refused. In
    // UTF-8 é takes two bytes, so 16 fit in 32 bytes and 17 do not; in Windows-1252 it takes one,
    // so the limit is 32 characters. A character missing from the code page becomes "?" and an
    // unpaired surrogate becomes U+FFFD instead of failing.
    static const struct {
        const char* codePage;
        WString name;
        HRESULT expected;
        WString readBack; // what the cache then holds
    } kCases[] = {
        {"65001", Repeat(TEXT("a"), 32), S_OK, Repeat(TEXT("a"), 32)},
        {"65001", Repeat(TEXT("a"), 33), kBadLength, TEXT("Before")},
        {"65001", TEXT(""), E_INVALIDARG, TEXT("Before")},
        {"65001", Repeat(TEXT("\u00e9"), 16), S_OK, Repeat(TEXT("\u00e9"), 16)}, // 32 bytes
        {"65001", Repeat(TEXT("\u00e9"), 17), kBadLength, TEXT("Before")},       // 34 bytes
        {"65001", TEXT("ab\xd800"), S_OK,
         TEXT("ab\ufffd")}, // unpaired: replaced as Windows does, not refused
        {"1252", Repeat(TEXT("\u00e9"), 32), S_OK, Repeat(TEXT("\u00e9"), 32)},
        {"1252", Repeat(TEXT("\u00e9"), 33), kBadLength, TEXT("Before")},
        {"1252", TEXT("Snow\u2603"), S_OK, TEXT("Snow?")}, // not in the code page
        {"1252", TEXT("Euro\u20ac"), S_OK, TEXT("Euro\u20ac")},
    };
    for (const auto& c : kCases) {
        // Labels any failure with the code page and the name's length in UTF-16 units.
        SCOPED_TRACE(testing::Message() << c.codePage << " " << c.name.size());
        UseCodePage(c.codePage);
        CWlanHostedNetwork manager;
        ASSERT_EQ(manager.Open(), S_OK);
        // A known earlier state, name "Before" with 5 peers, that a refused call must leave
        // intact.
        ASSERT_EQ(manager.ApplyConnectionSettings(TEXT("Before"), 5), S_OK);
        // The fault stays set for cases expected to fail, and the check below expects it still
        // pending, which shows the name was refused before any call to the service.
        m_service.SetFault("WlanHostedNetworkSetProperty", ERROR_BUSY, pondwick::sim::FaultMode::Always);
        if (c.expected == S_OK) {
            m_service.ClearFault("WlanHostedNetworkSetProperty");
        }
        EXPECT_EQ(manager.ApplyConnectionSettings(c.name, 6), c.expected);
        if (c.expected != S_OK) {
            EXPECT_TRUE(FaultStillPending("WlanHostedNetworkSetProperty")) << "the service was called";
        }
        WString name;
        DWORD peers = 0;
        EXPECT_EQ(manager.QueryNetworkName(name), S_OK);
        EXPECT_EQ(manager.QueryMaxPeers(peers), S_OK);
        EXPECT_EQ(name, c.readBack);
        // The peer count goes in with the name: 6 only if the whole call succeeded, otherwise the
        // earlier 5 remains.
        EXPECT_EQ(peers, c.expected == S_OK ? 6u : 5u);
        m_service.ClearFault({});
    }
}

TEST_F(HostedNetworkTest, KeyBoundariesInBothCodePages) {
    // Keys must be 8 to 63 bytes in the code page, and trailing NULs do not count. Ten units
    // ending in two NULs pass and read back as eight k's, while seven k's plus a NUL fail. The
    // snowman takes three UTF-8 bytes, so 21 make 63 and pass while 22 make 66 and fail. Unlike a
    // network name, a key with an unpaired surrogate or with a character missing from Windows-1252
    // is refused, not replaced.
    static const struct {
        const char* codePage;
        WString key;
        HRESULT expected;
        WString readBack;
    } kCases[] = {
        {"65001", Repeat(TEXT("k"), 7), kBadFormat, {}},
        {"65001", Repeat(TEXT("k"), 8), S_OK, Repeat(TEXT("k"), 8)},
        {"65001", Repeat(TEXT("k"), 63), S_OK, Repeat(TEXT("k"), 63)},
        {"65001", Repeat(TEXT("k"), 64), kBadFormat, {}},
        {"65001", WString(TEXT("kkkkkkkk\0\0"), 10), S_OK, Repeat(TEXT("k"), 8)},
        {"65001", WString(TEXT("kkkkkkk\0"), 8), kBadFormat, {}},
        {"65001", WString(TEXT("\0\0"), 2), kBadFormat, {}},
        {"65001", TEXT(""), kBadFormat, {}},
        {"65001", Repeat(TEXT("\u2603"), 21), S_OK, Repeat(TEXT("\u2603"), 21)}, // 63 bytes
        {"65001", Repeat(TEXT("\u2603"), 22), kBadFormat, {}},                   // 66 bytes
        {"65001", TEXT("password\xdc00"), kBadFormat, {}},
        {"1252", TEXT("passw\u00f6rd"), S_OK, TEXT("passw\u00f6rd")},
        {"1252", TEXT("pass\u2603word"), kBadFormat, {}},
        {"1252", Repeat(TEXT("\u00f6"), 63), S_OK, Repeat(TEXT("\u00f6"), 63)},
        {"1252", Repeat(TEXT("\u00f6"), 64), kBadFormat, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.codePage << " " << c.key.size());
        UseCodePage(c.codePage);
        // A fresh service for each case, so an empty stored key afterwards can only mean ApplyKey
        // never reached it.
        m_service.Reset();
        CWlanHostedNetwork manager;
        ASSERT_EQ(manager.Open(), S_OK);
        EXPECT_EQ(manager.ApplyKey(c.key), c.expected);
        pondwick::wlansvc::SecondaryKey stored;
        // Read straight from the simulated service, apart from anything the manager reports.
        ASSERT_EQ(m_service.QuerySecondaryKey(stored), 0u);
        if (c.expected == S_OK) {
            WString key;
            EXPECT_EQ(manager.QueryKey(key), S_OK);
            EXPECT_EQ(key, c.readBack);
            // An accepted key must be stored as persistent.
            EXPECT_TRUE(stored.persistent);
        } else {
            EXPECT_TRUE(stored.data.empty()) << "the service was called";
        }
    }
}

TEST_F(HostedNetworkTest, QueryKeyInstallsTheDefaultWhenNoKeyCanBeShown) {
    // Every case should end with this configured value installed; its 18 characters are within the
    // key range.
    pondwick::test::ScopedEnv configured("PONDWICK_DEFAULT_KEY", std::string("SoftApDefault98760"));
    const std::vector<BYTE> binary(32, 0xAB);
    const std::vector<BYTE> invalidUtf8{0xFF, 0xFE, 'a', 'b', 'c', 'd', 'e', 'f', 0};
    // Each case leaves the service with a key QueryKey cannot return as text: none, a 32-byte key
    // not marked as a passphrase, or a passphrase whose bytes fail conversion.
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
        // Reset drops the default installed by the previous case, so each case starts from its own
        // stored key.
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
        WString key;
        EXPECT_EQ(manager.QueryKey(key), S_OK);
        EXPECT_EQ(key, TEXT("SoftApDefault98760"));
        pondwick::wlansvc::SecondaryKey stored;
        ASSERT_EQ(m_service.QuerySecondaryKey(stored), 0u);
        EXPECT_TRUE(stored.passphrase);
        // The installed passphrase is the 18 characters plus a terminating NUL, hence 19 bytes.
        EXPECT_EQ(std::string(stored.data.begin(), stored.data.end()), std::string("SoftApDefault98760", 19));
    }
}

TEST_F(HostedNetworkTest, AFailedDefaultInstallLeavesTheKeyTextAlone) {
    CWlanHostedNetwork manager;
    ASSERT_EQ(manager.Open(), S_OK);
    // Only the next key install fails, which here is the default that QueryKey tries to put in
    // place; the service error becomes E_ACCESSDENIED.
    m_service.SetFault("WlanHostedNetworkSetSecondaryKey", ERROR_ACCESS_DENIED,
                       pondwick::sim::FaultMode::Once);
    // A sentinel that must survive the failed call, since the output is written only on success.
    WString key = TEXT("untouched");
    EXPECT_EQ(manager.QueryKey(key), E_ACCESSDENIED);
    EXPECT_EQ(key, TEXT("untouched"));
}

// The service counts a key in bytes of the ANSI code page, so the setting is judged the same way: one that
// could never be installed gives this computer's generated key instead of leaving the service without one.
TEST_F(HostedNetworkTest, TheDefaultKeySettingFallsBackWhenOutOfRange) {
    // Named after the process id, so concurrent runs do not share config files.
    const std::string configDir = testing::TempDir() + "pondwick-config-" + std::to_string(getpid());
    // The pondwick subfolder holds both pondwick.conf and the generated-key file that
    // GeneratedKeyIn reads.
    ASSERT_EQ(system(("mkdir -p '" + configDir + "/pondwick'").c_str()), 0);
    static const WString kGenerated; // empty: stands for the generated key, which no table can know
    // The cases show the precedence: the environment variable over default_key in pondwick.conf,
    // and either over the generated key, but only for a value of 8 to 63 bytes in the code page.
    // "short77" (7 bytes) and the 64-digit string fall back, while 63 digits pass. The snowman
    // takes three bytes in UTF-8 and is accepted there, but Windows-1252 cannot hold it, so there
    // the value falls back.
    static const struct {
        const char* environment;        // null: unset
        const char* file;               // null: no file
        WString expected;               // kGenerated: the key made for this computer
        const char* codePage = nullptr; // null: the default (UTF-8)
    } kCases[] = {
        {nullptr, nullptr, kGenerated},
        {"MyDefault1", nullptr, TEXT("MyDefault1")},
        {"short77", nullptr, kGenerated},
        {"0123456789012345678901234567890123456789012345678901234567890123", nullptr, kGenerated},
        {"012345678901234567890123456789012345678901234567890123456789012", nullptr,
         TEXT("012345678901234567890123456789012345678901234567890123456789012")},
        {nullptr, "other=1\ndefault_key=FromTheFile\n", TEXT("FromTheFile")},
        {nullptr, "default_key=tiny\n", kGenerated},
        {"FromEnvironment", "default_key=FromTheFile\n", TEXT("FromEnvironment")},
        // 32 characters, but 64 bytes in UTF-8; 31 of them are 62 bytes; in Windows-1252 each is one byte.
        {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
         "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
         nullptr, kGenerated},
        {nullptr,
         "default_key=\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
         "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
         "\u00e9\u00e9\u00e9\u00e9\n",
         kGenerated},
        {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
         "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
         nullptr, Repeat(TEXT("\u00e9"), 31)},
        {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
         "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
         nullptr, Repeat(TEXT("\u00e9"), 32), "1252"},
        {"Snowman\u2603", nullptr, kGenerated, "1252"}, // not in the code page
        {"Snowman\u2603", nullptr, TEXT("Snowman\u2603")},
    };
    // The config file and generated key of every case are looked for under the temporary folder.
    setenv("XDG_CONFIG_HOME", configDir.c_str(), 1);
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message()
                     << (c.environment ? c.environment : "-") << " / " << (c.file ? c.file : "-"));
        if (c.codePage != nullptr) {
            UseCodePage(c.codePage);
        } else {
            unsetenv("PONDWICK_ACP");
        }
        if (c.environment != nullptr) {
            setenv("PONDWICK_DEFAULT_KEY", c.environment, 1);
        } else {
            unsetenv("PONDWICK_DEFAULT_KEY");
        }
        const std::string file = configDir + "/pondwick/pondwick.conf";
        // Removed each time so a file from an earlier case never carries into a case without one;
        // removing a missing file just fails quietly.
        std::remove(file.c_str());
        if (c.file != nullptr) {
            std::ofstream(file) << c.file;
        }
        // The generated key is looked up, and made if needed, before the setting is queried, so
        // both sides see the same key.
        const WString expected = c.expected.empty() ? GeneratedKeyIn(configDir) : c.expected;
        // Ensures the comparison is against a real key and not an empty result.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(GetDefaultKeySetting(), expected);
        // A fresh service has no key, so QueryKey installs the setting and must return that same
        // value.
        m_service.Reset();
        CWlanHostedNetwork manager;
        ASSERT_EQ(manager.Open(), S_OK);
        WString key;
        EXPECT_EQ(manager.QueryKey(key), S_OK);
        EXPECT_EQ(key, expected);
    }
    unsetenv("PONDWICK_ACP");
    system(("rm -rf '" + configDir + "'").c_str());
}

} // namespace
