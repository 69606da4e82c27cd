// The key a computer gets when its service holds none and nobody configured one: made from the system's
// random source once per computer, kept privately, and never a key known beforehand.
#include "HostedNetworkFixture.h"
#include "platform/os/codepage.h"
#include "platform/os/fault.h"
#include "platform/win/errors.h"
#include "wlan/DefaultKeySetting.h"
#include "wlan/WlanHostedNetwork.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using pondwick::test::PrivateFolder;
using pondwick::test::ScopedEnv;

constexpr std::string_view kReadable = "23456789abcdefghjkmnpqrstuvwxyz";

// A computer of its own: a settings folder nobody has used (the user's config folder on Linux, the local
// application data on Windows).
struct Computer {
    PrivateFolder home{"pondwick-computer"};
    std::string KeyFile() const { return home.Path() + "/pondwick/" + kGeneratedKeyFile; }
    WString Key() const {
        const Use use(*this);
        return GetDefaultKeySetting();
    }
    struct Use {
        explicit Use(const Computer& computer)
            : config("XDG_CONFIG_HOME", computer.home.Path()), local("LOCALAPPDATA", computer.home.Path()) {}
        ScopedEnv config;
        ScopedEnv local;
    };
};

#ifndef _WIN32
mode_t ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}
#endif

TEST_F(HostedNetworkTest, EachComputerGetsAKeyOfItsOwnAndKeepsIt) {
    Computer first;
    Computer second;
    const WString firstKey = first.Key();
    const WString secondKey = second.Key();
    ASSERT_FALSE(firstKey.empty());
    ASSERT_FALSE(secondKey.empty());
    EXPECT_NE(firstKey, secondKey);
    EXPECT_NE(firstKey, TEXT("SoftApDefault98760"));
    // The same computer asked again, as a later start would: the same key, from its private file.
    EXPECT_EQ(first.Key(), firstKey);
#ifndef _WIN32
    EXPECT_EQ(ModeOf(first.KeyFile()), 0600u);
    EXPECT_EQ(ModeOf(first.home.Path() + "/pondwick"), 0700u);
#endif
    std::ifstream in(first.KeyFile());
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(pondwick::os::Utf8ToUtf16(kept), firstKey);
}

TEST_F(HostedNetworkTest, GeneratedKeysAreReadablePassphrasesTheServiceTakes) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string key = GenerateReadableKey();
        ASSERT_EQ(key.size(), 19u) << key;
        for (std::size_t j = 0; j < key.size(); ++j) {
            if (j % 5 == 4) {
                EXPECT_EQ(key[j], '-') << key;
            } else {
                EXPECT_NE(kReadable.find(key[j]), std::string_view::npos) << key;
            }
        }
        seen.insert(key);
    }
    EXPECT_EQ(seen.size(), 200u);

    // Installed as a passphrase the service keeps and shows back unchanged.
    Computer computer;
    const Computer::Use use(computer);
    CWlanHostedNetwork manager;
    ASSERT_EQ(manager.Open(), S_OK);
    WString shown;
    ASSERT_EQ(manager.QueryKey(shown), S_OK);
    pondwick::wlansvc::SecondaryKey stored;
    ASSERT_EQ(m_service.QuerySecondaryKey(stored), 0u);
    EXPECT_TRUE(stored.passphrase);
    EXPECT_EQ(std::string(stored.data.begin(), stored.data.end()),
              pondwick::os::Utf16ToUtf8(shown) + std::string(1, '\0'));
}

TEST_F(HostedNetworkTest, AConfiguredDefaultKeyWinsOverTheGeneratedOne) {
    Computer computer;
    const WString generated = computer.Key();
    const Computer::Use use(computer);
    {
        ScopedEnv configured("PONDWICK_DEFAULT_KEY", std::string("SoftApDefault98760"));
        EXPECT_EQ(GetDefaultKeySetting(), TEXT("SoftApDefault98760"));
    }
    {
        std::ofstream(computer.home.Path() + "/pondwick/pondwick.conf") << "default_key=FromTheFile\n";
        EXPECT_EQ(GetDefaultKeySetting(), TEXT("FromTheFile"));
    }
    // One the service would refuse gives this computer's own key, not a fixed one.
    ScopedEnv tooShort("PONDWICK_DEFAULT_KEY", std::string("short77"));
    EXPECT_EQ(GetDefaultKeySetting(), generated);
}

// Only what this program wrote is taken back; anything else in the file (an old fixed key, a truncated
// write, an edit) gives a new key.
TEST_F(HostedNetworkTest, AKeptKeyNotMadeHereIsReplaced) {
    static const char* const kKept[] = {"SoftApDefault98760\n", "", "abcd-efgh-jkmn-pqr\n",
                                        "abcd-efgh-jkmn-pqr0\n", "abcd efgh jkmn pqrs\n"};
    for (const char* kept : kKept) {
        SCOPED_TRACE(kept);
        Computer computer;
        ASSERT_TRUE(std::filesystem::create_directory(computer.home.Path() + "/pondwick"));
        std::ofstream(computer.KeyFile()) << kept;
        const WString key = computer.Key();
        EXPECT_EQ(key.size(), 19u);
        EXPECT_NE(pondwick::os::Utf16ToUtf8(key) + "\n", kept);
        EXPECT_EQ(computer.Key(), key);
    }
}

// A random source that fails leaves the service without a key, says so, and keeps nothing.
TEST_F(HostedNetworkTest, AFailingRandomSourceInstallsNoKey) {
    Computer computer;
    const Computer::Use use(computer);
#ifndef _WIN32
    pondwick::test::DebugCapture log;
#endif
    CWlanHostedNetwork manager;
    ASSERT_EQ(manager.Open(), S_OK);
    pondwick::os::FailCall("BCryptGenRandom", ERROR_GEN_FAILURE);
    WString shown = TEXT("untouched");
    EXPECT_EQ(manager.QueryKey(shown), HRESULT_FROM_WIN32(ERROR_GEN_FAILURE));
    pondwick::os::ClearCallFailures();
    EXPECT_EQ(shown, TEXT("untouched"));
    pondwick::wlansvc::SecondaryKey stored;
    ASSERT_EQ(m_service.QuerySecondaryKey(stored), 0u);
    EXPECT_TRUE(stored.data.empty());
    EXPECT_FALSE(std::filesystem::exists(computer.KeyFile()));
#ifndef _WIN32
    bool told = false;
    for (const std::string& text : log.Texts()) {
        told = told || text.find("random source failed") != std::string::npos;
    }
    EXPECT_TRUE(told);
#endif
    // The next attempt, with the source working again, installs a generated key.
    ASSERT_EQ(manager.QueryKey(shown), S_OK);
    EXPECT_EQ(shown.size(), 19u);
}

} // namespace
