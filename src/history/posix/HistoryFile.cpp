// The history's place on POSIX: the XDG data folder, and files made private to the user.
#include "history/HistoryFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pondwick::history {

namespace {

std::string Reason(int code) {
    return std::strerror(code);
}

// Like mkdir -p, each folder it makes the user's alone, as the data folder's rules ask of a folder made for a
// file; folders that exist keep their mode, since they may be shared on purpose.
bool MakeFolders(const std::string& folder, std::string& error) {
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "The folder " + part + " for the device history cannot be made: " + Reason(errno) + ".";
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
    }
}

} // namespace

std::string DefaultHistoryPath() {
    // Relative values are invalid by the data folder's rules: they would name a folder that moves with the
    // working directory.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
        return std::string(data) + "/pondwick/history.sqlite3";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return std::string(home) + "/.local/share/pondwick/history.sqlite3";
    }
    return {};
}

bool PrepareHistoryFile(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "There is no folder for the device history (neither XDG_DATA_HOME nor HOME is set).";
        return false;
    }
    if (const std::size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0) {
        if (!MakeFolders(path.substr(0, slash), error)) {
            return false;
        }
    }
    // Made here, not by the database, whose new files take the umask's mode (usually readable by all). The
    // database's journal files then take this file's mode.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "The device history " + path + " cannot be opened: " + Reason(errno) + ".";
        return false;
    }
    close(fd);
    return true;
}

} // namespace pondwick::history
