// Locating the simulated environment's folder on Windows.
#include "sim/common/SimPaths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace pondwick::sim {

std::string SimDirectory() {
    std::string dir;
    if (const char* explicitDir = std::getenv("PONDWICK_SIM_DIR"); explicitDir != nullptr && *explicitDir) {
        dir = explicitDir;
    } else if (const char* local = std::getenv("LOCALAPPDATA"); local != nullptr && *local) {
        // The user's own local application data: other users cannot read it.
        dir = std::string(local) + "\\pondwick-sim";
    } else {
        return {};
    }
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (!std::filesystem::is_directory(dir, error) || std::filesystem::is_symlink(dir, error)) {
        return {};
    }
    return dir;
}

} // namespace pondwick::sim
