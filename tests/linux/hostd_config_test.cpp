// What the service writes for hostapd and reads from its own config file: settings in, text out.
#include "hostd/Config.h"
#include "hostd/HostapdConfig.h"

#include <gtest/gtest.h>

namespace pondwick::hostd {
namespace {

// Copies the characters as bytes; `terminated` appends a zero, which the "passphrase" case shows
// is not written into wpa_passphrase.
std::vector<BYTE> Bytes(const std::string& text, bool terminated = false) {
    std::vector<BYTE> bytes(text.begin(), text.end());
    if (terminated) {
        bytes.push_back(0);
    }
    return bytes;
}

// The baseline settings every case starts from. With no channel or country set, the text below
// shows channel=6 and no country_code line.
HostapdSettings Radio() {
    HostapdSettings s;
    s.interface = "wlan0";
    s.driver = "nl80211";
    s.controlDir = "/run/pondwick/hostd/ctrl";
    s.name = Bytes("Cafe");
    s.maxPeers = 8;
    s.key = Bytes("correct horse", true);
    s.keyIsPassphrase = true;
    return s;
}

// The first three lines of every expected file: interface, driver and control directory, in that
// order.
const std::string kRadioHead = "interface=wlan0\n"
                               "driver=nl80211\n"
                               "ctrl_interface=/run/pondwick/hostd/ctrl\n";
// The radio and WPA2 block that follows ssid2 and max_num_sta for a radio driver. Cases that set a
// channel cut its first two lines off with substr and write their own.
const std::string kRadioSecurity = "hw_mode=g\n"
                                   "channel=6\n"
                                   "ieee80211n=1\n"
                                   "wmm_enabled=1\n"
                                   "auth_algs=1\n"
                                   "wpa=2\n"
                                   "wpa_key_mgmt=WPA-PSK\n"
                                   "ieee80211w=1\n"
                                   "rsn_pairwise=CCMP\n";

// The name is always written as ssid2 in hex, so "Cafe" becomes 43616665. A passphrase is written
// as text, and a 32-byte key as wpa_psk in 64 hex digits. A country adds country_code and
// ieee80211d=1 before hw_mode, and channel 36 switches hw_mode from g to a.
TEST(HostapdConfigText, RadioSettingsBecomeTheFileAHostapdOnAnAdapterReads) {
    struct Case {
        const char* what;
        std::function<void(HostapdSettings&)> change;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"passphrase", [](HostapdSettings&) {},
         kRadioHead + "ssid2=43616665\nmax_num_sta=8\n" + kRadioSecurity + "wpa_passphrase=correct horse\n"},
        {"passphrase without its zero", [](HostapdSettings& s) { s.key = Bytes("12345678"); },
         kRadioHead + "ssid2=43616665\nmax_num_sta=8\n" + kRadioSecurity + "wpa_passphrase=12345678\n"},
        {"binary key",
         [](HostapdSettings& s) {
             // 32 bytes of 0xAB, expected back as "ab" repeated 32 times.
             s.key.assign(32, 0xAB);
             s.keyIsPassphrase = false;
         },
         kRadioHead + "ssid2=43616665\nmax_num_sta=8\n" + kRadioSecurity + "wpa_psk=" +
             std::string(64, 'a').replace(0, 64,
                                          [] {
                                              // Builds the 64 hex digits that replace the whole
                                              // 64-character placeholder, so the expected key is
                                              // exactly this string.
                                              std::string hex;
                                              for (int i = 0; i < 32; ++i) {
                                                  hex += "ab";
                                              }
                                              return hex;
                                          }()) +
             "\n"},
        {"country and channel",
         [](HostapdSettings& s) {
             // A two-letter upper-case country, written out with ieee80211d=1 and placed before
             // hw_mode.
             s.country = "DE";
             s.channel = 11;
         },
         kRadioHead +
             "ssid2=43616665\nmax_num_sta=8\ncountry_code=DE\nieee80211d=1\nhw_mode=g\nchannel=11\n" +
             kRadioSecurity.substr(std::string("hw_mode=g\nchannel=6\n").size()) +
             "wpa_passphrase=correct horse\n"},
        {"5 GHz channel of a station on the same radio", [](HostapdSettings& s) { s.channel = 36; },
         kRadioHead + "ssid2=43616665\nmax_num_sta=8\nhw_mode=a\nchannel=36\n" +
             kRadioSecurity.substr(std::string("hw_mode=g\nchannel=6\n").size()) +
             "wpa_passphrase=correct horse\n"},
        // Names are any bytes: a line break, an equals sign or a zero cannot start a setting of their own.
        {"hostile name", [](HostapdSettings& s) { s.name = Bytes("x\ninterface=eth0\n\"#"); },
         kRadioHead + "ssid2=780a696e746572666163653d657468300a2223\nmax_num_sta=8\n" + kRadioSecurity +
             "wpa_passphrase=correct horse\n"},
        {"name with zero bytes",
         [](HostapdSettings& s) {
             // Zero bytes and 0xFF are legal in a name and come out as 00ff00.
             s.name = {0, 0xFF, 0};
         },
         kRadioHead + "ssid2=00ff00\nmax_num_sta=8\n" + kRadioSecurity + "wpa_passphrase=correct horse\n"},
        {"passphrase of printable punctuation",
         [](HostapdSettings& s) { s.key = Bytes("#=\"' \\;$(x)", true); },
         kRadioHead + "ssid2=43616665\nmax_num_sta=8\n" + kRadioSecurity + "wpa_passphrase=#=\"' \\;$(x)\n"},
    };
    // Each case starts from Radio(), so a change applies to that case alone; success means the
    // exact text and an empty error.
    for (const Case& c : cases) {
        HostapdSettings s = Radio();
        c.change(s);
        std::string error;
        EXPECT_EQ(HostapdConfigText(s, error), c.text) << c.what;
        EXPECT_EQ(error, "") << c.what;
    }
}

// Refusal means an empty text together with a non-empty error. The bounds shown here: a passphrase
// of 7 or 64 characters fails while 8 passes; a binary key of 31 bytes fails while 32 passes; a
// name must not be empty or longer than 32 bytes.
TEST(HostapdConfigText, RefusesWhatCouldNotReachTheFileUnchanged) {
    const std::vector<std::pair<const char*, std::function<void(HostapdSettings&)>>> cases = {
        {"line break in the passphrase", [](HostapdSettings& s) { s.key = Bytes("12345678\nwpa=0", true); }},
        {"carriage return", [](HostapdSettings& s) { s.key = Bytes("12345678\r", true); }},
        {"non-ASCII passphrase", [](HostapdSettings& s) { s.key = Bytes("12345678\xc3\xa9", true); }},
        {"short passphrase", [](HostapdSettings& s) { s.key = Bytes("1234567", true); }},
        {"long passphrase", [](HostapdSettings& s) { s.key = Bytes(std::string(64, 'a'), true); }},
        {"no key", [](HostapdSettings& s) { s.key.clear(); }},
        {"binary key of 31 bytes",
         [](HostapdSettings& s) {
             // One byte short of the 32 the "binary key" case accepts.
             s.key.assign(31, 1);
             s.keyIsPassphrase = false;
         }},
        {"empty name", [](HostapdSettings& s) { s.name.clear(); }},
        {"name of 33 bytes", [](HostapdSettings& s) { s.name.assign(33, 'a'); }},
        {"interface with a line break", [](HostapdSettings& s) { s.interface = "wlan0\ndriver=x"; }},
        {"interface with a space", [](HostapdSettings& s) { s.interface = "wlan 0"; }},
        {"no peers", [](HostapdSettings& s) { s.maxPeers = 0; }},
        {"unknown driver", [](HostapdSettings& s) { s.driver = "bsd"; }},
        {"wired without users", [](HostapdSettings& s) { s.driver = "wired"; }},
        {"deny list path with a line break", [](HostapdSettings& s) { s.denyFile = "/x\nwpa=0"; }},
    };
    // Every refusal case starts again from the valid baseline, so only its one change can cause
    // the refusal.
    for (const auto& [what, change] : cases) {
        HostapdSettings s = Radio();
        change(s);
        std::string error;
        EXPECT_EQ(HostapdConfigText(s, error), "") << what;
        EXPECT_NE(error, "") << what;
    }
}

// With the wired driver the radio and WPA lines are left out and 802.1X lines follow max_num_sta.
// The file needs eapUserFile, since "wired without users" is refused.
TEST(HostapdConfigText, WiredDriverAuthenticatesWith8021XAndNoRadioSettings) {
    HostapdSettings s = Radio();
    s.driver = "wired";
    s.eapUserFile = "/tmp/t/eap_users";
    std::string error;
    EXPECT_EQ(HostapdConfigText(s, error),
              "interface=wlan0\ndriver=wired\nctrl_interface=/run/pondwick/hostd/ctrl\n"
              "ssid2=43616665\nmax_num_sta=8\nieee8021x=1\neap_server=1\n"
              "eap_user_file=/tmp/t/eap_users\neap_reauth_period=0\n");
}

// The service's list of blocked devices is hostapd's own deny list, read again at every start.
TEST(HostapdConfigText, KeepsOutTheDevicesOfTheServicesList) {
    // The blocked-device list is written as macaddr_acl=0 and deny_mac_file, right after
    // max_num_sta and before the 802.1X lines.
    HostapdSettings s = Radio();
    s.driver = "wired";
    s.eapUserFile = "/tmp/t/eap_users";
    s.denyFile = "/var/lib/pondwick/hostd.blocked";
    std::string error;
    EXPECT_EQ(HostapdConfigText(s, error),
              "interface=wlan0\ndriver=wired\nctrl_interface=/run/pondwick/hostd/ctrl\n"
              "ssid2=43616665\nmax_num_sta=8\nmacaddr_acl=0\ndeny_mac_file=/var/lib/pondwick/hostd.blocked\n"
              "ieee8021x=1\neap_server=1\neap_user_file=/tmp/t/eap_users\neap_reauth_period=0\n");
}

// Spaces around a key and its value are trimmed (" interface = wlp2s0 " reads as wlp2s0). Comment
// and blank lines are skipped, and the key country fills countryCode.
TEST(ParseConfig, ReadsEverySettingAndRefusesMistakes) {
    Config config;
    std::string error;
    ASSERT_TRUE(ParseConfig("# comment\n interface = wlp2s0 \ndriver=wired\ngroup=wheel\n"
                            "runtime_dir=/run/x\nstate_file=/var/lib/x/state\nnft=/opt/nft\nchannel=11\n"
                            "country=FR\n\n",
                            config, error))
        << error;
    EXPECT_EQ(config.interface, "wlp2s0");
    EXPECT_EQ(config.driver, "wired");
    EXPECT_EQ(config.group, "wheel");
    EXPECT_EQ(config.runtimeDir, "/run/x");
    EXPECT_EQ(config.stateFile, "/var/lib/x/state");
    EXPECT_EQ(config.nft, "/opt/nft");
    EXPECT_EQ(config.channel, 11u);
    EXPECT_EQ(config.countryCode, "FR");

    // One bad line each: an unknown key, a driver not accepted, a value with a space or quote, a
    // relative directory, channel 0 or 15, a lower-case country, and a line without '='.
    for (const char* bad :
         {"interfac=wlan0", "driver=hostap", "interface=a b", "interface=a\"b", "runtime_dir=relative",
          "nft=/bin/n ft", "channel=0", "channel=15", "country=de", "no equals sign"}) {
        // A fresh Config, so a value left by an earlier line cannot hide a failure.
        Config other;
        error.clear();
        EXPECT_FALSE(ParseConfig(bad, other, error)) << bad;
        EXPECT_NE(error, "") << bad;
    }
}

} // namespace
} // namespace pondwick::hostd
