// Locating the simulated environment's folder on POSIX.
#include "sim/common/SimPaths.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace pondwick::sim {

std::string SimDirectory() {
    std::string dir;
    if (const char* explicitDir = std::getenv("PONDWICK_SIM_DIR"); explicitDir != nullptr && *explicitDir) {
        dir = explicitDir;
    } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime) {
        dir = std::string(runtime) + "/pondwick-sim";
    } else {
        dir = "/tmp/pondwick-sim-" + std::to_string(getuid());
    }
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return {};
    }
    struct stat info {};
    // The socket and the key live here: only a private folder of our own will do.
    if (lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 077) != 0) {
        return {};
    }
    return dir;
}

} // namespace pondwick::sim
