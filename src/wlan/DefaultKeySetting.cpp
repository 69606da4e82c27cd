#include "wlan/DefaultKeySetting.h"

#include "platform/os/codepage.h"

#include <cstdlib>
#include <fstream>
#include <optional>

namespace {

std::optional<std::string> FromConfigFile() {
    std::string path;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != '\0') {
        path = config;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        path = std::string(home) + "/.config";
    } else {
        return std::nullopt;
    }
    std::ifstream in(path + "/pondwick/pondwick.conf");
    static constexpr std::string_view kField = "default_key=";
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.compare(0, kField.size(), kField) == 0) {
            return line.substr(kField.size());
        }
    }
    return std::nullopt;
}

} // namespace

WString GetDefaultKeySetting() {
    std::optional<std::string> configured;
    if (const char* fromEnvironment = std::getenv("PONDWICK_DEFAULT_KEY"); fromEnvironment != nullptr) {
        configured = fromEnvironment;
    } else {
        configured = FromConfigFile();
    }
    if (!configured) {
        return kShippedDefaultKey;
    }
    WString key = pondwick::os::Utf8ToUtf16(*configured);
    // The service counts a key in bytes of the ANSI code page and refuses a character the page lacks; a
    // setting it would refuse must not leave it without any key, so such a setting gives the shipped one.
    BOOL usedDefault = FALSE;
    const int bytes =
        key.empty() ? 0
                    : WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, key.c_str(),
                                          static_cast<int>(key.size()), nullptr, 0, nullptr, &usedDefault);
    if (bytes < 8 || bytes > 63 || usedDefault) {
        return kShippedDefaultKey;
    }
    return key;
}
