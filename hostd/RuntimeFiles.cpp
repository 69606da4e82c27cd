#include "hostd/RuntimeFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace pondwick::hostd {

bool EnsureFolder(const std::string& path, unsigned mode, std::string& error) {
    const auto slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        const std::string parent = path.substr(0, slash);
        struct stat info {};
        if (lstat(parent.c_str(), &info) != 0 && !EnsureFolder(parent, 0755, error)) {
            return false;
        }
    }
    if (mkdir(path.c_str(), mode) != 0 && errno != EEXIST) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
        error = path + " is not a folder of the service's own";
        return false;
    }
    if ((info.st_mode & 07777) != mode && chmod(path.c_str(), mode) != 0) {
        error = "cannot set the mode of " + path;
        return false;
    }
    return true;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void RemoveFile(const std::string& path) {
    unlink(path.c_str());
}

} // namespace pondwick::hostd
