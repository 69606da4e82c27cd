// The service's settings: its config file, then the command line over it.
#pragma once

#include <optional>
#include <string>

namespace pondwick::hostd {

struct Config {
    std::string socketPath = "/run/pondwick/hostd.sock";
    std::string interface;          // empty: the first wireless interface found
    std::string driver = "nl80211"; // nl80211 for a radio, wired for tests
    std::string group = "netdev";   // who besides root may use the service
    std::string runtimeDir = "/run/pondwick/hostd";
    std::string stateFile = "/var/lib/pondwick/hostd.state";
    std::string eapUserFile; // wired driver only: hostapd's EAP users
    std::string countryCode; // nl80211 only, optional
    unsigned channel = 6;
    // The programs the service runs, looked up in the system folders unless set.
    std::string hostapd;
    std::string dnsmasq;
    std::string nft;
    std::string ip;
    std::string nmcli;
};

// Reads "key=value" lines ('#' starts a comment). Unknown keys and bad values are errors, so that a typo
// never leaves the service running with a setting other than the one meant.
bool ParseConfig(const std::string& text, Config& config, std::string& error);
// Reads the file and then the arguments (--config FILE, --socket PATH). False with a message on error.
bool LoadConfig(int argc, char** argv, Config& config, std::string& error);

// An interface name that reads the same in every file and command it reaches.
bool IsSafeInterfaceName(const std::string& name);
// A path of plain printable characters with no line break.
bool IsSafePath(const std::string& path);

} // namespace pondwick::hostd
