// The program's config file. Only portable code lives here.
#include "platform/os/environment.h"

#include <cstdlib>
#include <fstream>

namespace pondwick::os {

// XDG_CONFIG_HOME wins only when set and non-empty; an empty value falls through to HOME. For
// example, HOME=/home/u with no XDG_CONFIG_HOME gives /home/u/.config/pondwick/pondwick.conf.
std::string ConfigFilePath() {
    std::string folder;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != '\0') {
        folder = config;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        folder = std::string(home) + "/.config";
    } else {
        return {};
    }
    return folder + "/pondwick/pondwick.conf";
}

std::optional<std::string> ReadConfigSetting(std::string_view name) {
    const std::string path = ConfigFilePath();
    if (path.empty()) {
        return std::nullopt;
    }
    // A file that cannot be opened makes the first getline fail, so the loop never runs and the
    // result is nothing.
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Lines written with CRLF endings would otherwise keep the CR in their value.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // The name must be followed directly by '='. For name "acp", the line "acp=1252" gives
        // "1252" and "acp=" gives an empty value, while "acpx=1" and "acp =1" are skipped.
        if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 &&
            line[name.size()] == '=') {
            return line.substr(name.size() + 1);
        }
    }
    return std::nullopt;
}

} // namespace pondwick::os
