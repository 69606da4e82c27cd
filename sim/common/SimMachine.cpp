// The simulated machine's settings file.
#include "sim/common/SimMachine.h"

#include "service/PrivateFile.h"
#include "sim/common/SimPaths.h"

#include <cstdio>
#include <fstream>

namespace pondwick::sim {

namespace {

// machine.conf inside the simulated environment's folder. Callers pass it only after checking that
// the folder is non-empty.
std::string SettingsPath(const std::string& dir) {
    return dir + "/machine.conf";
}

} // namespace

// Only the two code pages the conversions know. Any other value, whether from the file or the
// command line, is refused.
bool IsMachineCodePage(unsigned long codePage) {
    return codePage == 65001 || codePage == 1252;
}

MachineSettings LoadMachineSettings() {
    MachineSettings settings;
    const std::string dir = SimDirectory();
    // With no usable folder, the result is the defaults from MachineSettings.
    if (dir.empty()) {
        return settings;
    }
    std::ifstream in(SettingsPath(dir));
    std::string line;
    while (std::getline(in, line)) {
        // Lines must match exactly, and unknown or malformed lines are skipped. Each setting keeps
        // its default, or the value from the last valid line for it.
        if (line == "administrator=yes") {
            settings.administrator = true;
        } else if (line == "administrator=no") {
            settings.administrator = false;
        } else if (line.rfind("version=", 0) == 0) {
            unsigned long major = 0;
            unsigned long minor = 0;
            char extra = 0;
            // The trailing %c turns any text after the minor number into a third match. So "10.0"
            // gives 2 and is taken, while "10.0x" gives 3 and is ignored.
            if (std::sscanf(line.c_str() + 8, "%lu.%lu%c", &major, &minor, &extra) == 2) {
                settings.majorVersion = major;
                settings.minorVersion = minor;
            }
        } else if (line.rfind("acp=", 0) == 0) {
            unsigned long codePage = 0;
            char extra = 0;
            if (std::sscanf(line.c_str() + 4, "%lu%c", &codePage, &extra) == 1 &&
                IsMachineCodePage(codePage)) {
                settings.ansiCodePage = static_cast<unsigned>(codePage);
            }
        }
    }
    return settings;
}

bool SaveMachineSettings(const MachineSettings& settings, std::string* error) {
    const std::string dir = SimDirectory();
    if (dir.empty()) {
        *error = "the simulated environment's folder is missing or not private";
        return false;
    }
    const std::string path = SettingsPath(dir);
    // Built the same way WritePrivateFile names its temporary file. A failure to create that file
    // then names the file that was actually tried.
    const std::string temporary = path + ".new";
    const std::string text = std::string("administrator=") + (settings.administrator ? "yes" : "no") +
                             "\nversion=" + std::to_string(settings.majorVersion) + "." +
                             std::to_string(settings.minorVersion) +
                             "\nacp=" + std::to_string(settings.ansiCodePage) + "\n";
    service::WriteFailure failure{};
    // Not durable: there is no flush to disk before the rename, which is enough for a settings
    // file of the simulation.
    if (!service::WritePrivateFile(path, text, false, &failure)) {
        *error = "cannot write " + (failure.step == service::WriteFailure::Step::Create ? temporary : path);
        return false;
    }
    return true;
}

} // namespace pondwick::sim
