// The user's private settings folder on POSIX.
#include "platform/os/private_setting.h"

#include "platform/os/handle.h"
#include "platform/win/errors.h"
#include "service/PrivateFile.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace pondwick::os {

namespace {

DWORD ErrorOf(unsigned long code) {
    return code == EACCES || code == EPERM ? ERROR_ACCESS_DENIED : ERROR_GEN_FAILURE;
}

// A folder made by us is the user's alone; one that exists keeps its mode, since it may be shared on purpose.
bool MakeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) {
        return true;
    }
    SetLastError(ErrorOf(static_cast<unsigned long>(errno)));
    return false;
}

} // namespace

std::string PrivateSettingsFolder() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != '\0') {
        return std::string(config) + "/pondwick";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::string(home) + "/.config/pondwick";
    }
    return {};
}

std::optional<std::string> ReadPrivateSetting(std::string_view name) {
    const std::string folder = PrivateSettingsFolder();
    if (folder.empty()) {
        return std::nullopt;
    }
    std::ifstream in(folder + "/" + std::string(name), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WritePrivateSetting(std::string_view name, std::string_view text) {
    const std::string folder = PrivateSettingsFolder();
    if (folder.empty()) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    // The parent is the user's config folder; only $HOME/.config may need making here.
    if (const std::size_t slash = folder.rfind('/'); slash != std::string::npos && slash > 0) {
        if (!MakeFolder(folder.substr(0, slash))) {
            return false;
        }
    }
    if (!MakeFolder(folder)) {
        return false;
    }
    service::WriteFailure failure{};
    if (!service::WritePrivateFile(folder + "/" + std::string(name), text, true, &failure)) {
        SetLastError(ErrorOf(failure.code));
        return false;
    }
    return true;
}

} // namespace pondwick::os
