/*
 * Turns the config file and the command line into a Config. LoadConfig reads the file (the default
 * path or --config), hands its text to ParseConfig, then lays --socket over the result.
 * ParseConfig checks each key as it goes and writes it straight into the Config, so settings not
 * named keep their defaults and the last of repeated keys wins. The interface-name and path checks
 * guard values that end up in files and command lines.
 */
#include "hostd/Config.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace pondwick::hostd {

namespace {

constexpr const char* kDefaultConfig = "/etc/pondwick/hostd.conf";

// Strips spaces, tabs and carriage returns from both ends, so a file with CRLF line ends parses
// like one with LF. An all-blank line becomes empty.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

bool IsSafeInterfaceName(const std::string& name) {
    // 15 characters is the longest name the kernel accepts for an interface.
    if (name.empty() || name.size() > 15) {
        return false;
    }
    for (const char c : name) {
        if (!(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9') && c != '-' &&
            c != '_' && c != '.') {
            return false;
        }
    }
    // "." and ".." pass the character test but are rejected, since joined into a path they name
    // the current and the parent folder.
    return name != "." && name != "..";
}

bool IsSafePath(const std::string& path) {
    if (path.empty() || path[0] != '/') {
        return false;
    }
    for (const char c : path) {
        // Only printable ASCII other than space passes. Spaces, tabs, line breaks and any byte
        // above 0x7E (a negative char included) are refused.
        if (c < 0x21 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

bool ParseConfig(const std::string& text, Config& config, std::string& error) {
    std::istringstream in(text);
    std::string line;
    // Counts every line read, comments and blanks included, so an error names the line as it
    // stands in the file.
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = Trim(line);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // The first '=' splits, so a value may itself contain '='; e.g. "group = a=b" gives key
        // "group" and value "a=b".
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            error = "line " + std::to_string(number) + ": expected key=value";
            return false;
        }
        const std::string key = Trim(line.substr(0, equals));
        const std::string value = Trim(line.substr(equals + 1));
        std::string* path = nullptr;
        if (key == "interface") {
            // An empty value is allowed and means the first wireless interface found.
            if (!value.empty() && !IsSafeInterfaceName(value)) {
                error = "line " + std::to_string(number) + ": not an interface name: " + value;
                return false;
            }
            config.interface = value;
            continue;
        }
        if (key == "driver") {
            if (value != "nl80211" && value != "wired") {
                error = "line " + std::to_string(number) + ": driver must be nl80211 or wired";
                return false;
            }
            config.driver = value;
            continue;
        }
        if (key == "group") {
            config.group = value;
            continue;
        }
        if (key == "country") {
            if (!(value.empty() || (value.size() == 2 && std::isupper(static_cast<unsigned char>(value[0])) &&
                                    std::isupper(static_cast<unsigned char>(value[1]))))) {
                error = "line " + std::to_string(number) + ": country must be two capital letters";
                return false;
            }
            config.countryCode = value;
            continue;
        }
        if (key == "channel") {
            // Text with no leading digits reads as 0 and fails the range check, e.g. "channel=x"
            // or "channel=".
            const unsigned long channel = std::strtoul(value.c_str(), nullptr, 10);
            if (channel < 1 || channel > 14) {
                error = "line " + std::to_string(number) + ": channel must be 1 to 14";
                return false;
            }
            config.channel = static_cast<unsigned>(channel);
            continue;
        }
        // Every remaining key names a path. The branch only picks which field to write, and the
        // one IsSafePath check below serves them all, so an empty value is refused as not
        // absolute.
        if (key == "socket") {
            path = &config.socketPath;
        } else if (key == "runtime_dir") {
            path = &config.runtimeDir;
        } else if (key == "state_file") {
            path = &config.stateFile;
        } else if (key == "eap_user_file") {
            path = &config.eapUserFile;
        } else if (key == "hostapd") {
            path = &config.hostapd;
        } else if (key == "dnsmasq") {
            path = &config.dnsmasq;
        } else if (key == "nft") {
            path = &config.nft;
        } else if (key == "ip") {
            path = &config.ip;
        } else if (key == "nmcli") {
            path = &config.nmcli;
        } else {
            error = "line " + std::to_string(number) + ": unknown setting " + key;
            return false;
        }
        if (!IsSafePath(value)) {
            error = "line " + std::to_string(number) + ": " + key + " must be an absolute path";
            return false;
        }
        *path = value;
    }
    // When false is returned, settings from earlier lines have already been written into config.
    return true;
}

bool LoadConfig(int argc, char** argv, Config& config, std::string& error) {
    std::string file = kDefaultConfig;
    bool fileGiven = false;
    std::string socket;
    // Options come in pairs with their value. A lone option at the end, or any other argument,
    // gives the usage message; repeating an option keeps the last value.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if ((argument == "--config" || argument == "--socket") && i + 1 < argc) {
            (argument == "--config" ? file : socket) = argv[++i];
            fileGiven = fileGiven || argument == "--config";
        } else {
            error = "usage: pondwick-hostd [--config FILE] [--socket PATH] [--clean-up]";
            return false;
        }
    }
    std::ifstream in(file);
    // A missing default file is not an error, and the built-in defaults then stand. A file named
    // with --config must be readable.
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        if (!ParseConfig(text.str(), config, error)) {
            error = file + ": " + error;
            return false;
        }
    } else if (fileGiven) {
        error = "cannot read the config file " + file;
        return false;
    }
    // Applied after the file, so --socket overrides a socket= line.
    if (!socket.empty()) {
        if (!IsSafePath(socket)) {
            error = "--socket must be an absolute path";
            return false;
        }
        config.socketPath = socket;
    }
    return true;
}

} // namespace pondwick::hostd
