// The simulated machine's administrator membership, OS version and ANSI code page, from the control command.
#include "sim/ctl/MachineCommand.h"

#include "sim/common/SimMachine.h"

#include <cstdio>

namespace pondwick::sim {

namespace {

void Show(const MachineSettings& settings, std::ostream& out) {
    out << "administrator=" << (settings.administrator ? "yes" : "no") << "\n"
        << "version=" << settings.majorVersion << "." << settings.minorVersion << "\n"
        << "acp=" << settings.ansiCodePage << "\n";
}

int Usage(std::ostream& err) {
    err << "usage: pondwick-sim machine [administrator yes|no] [version MAJOR.MINOR] [acp 1252|65001]\n"
        << "  (the ANSI code page reaches programs started afterwards)\n";
    return 2;
}

} // namespace

int RunMachineCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Starts from the stored settings, so a command that names one setting leaves the others as
    // they were.
    MachineSettings settings = LoadMachineSettings();
    if (args.empty()) {
        Show(settings, out);
        return 0;
    }
    // Arguments come in name-value pairs, and an odd count cannot form them.
    if (args.size() % 2 != 0) {
        return Usage(err);
    }
    // Every pair is checked before anything is saved, so one bad pair leaves the file untouched. A
    // name given twice keeps its last value.
    for (std::size_t i = 0; i < args.size(); i += 2) {
        const std::string& name = args[i];
        const std::string& value = args[i + 1];
        if (name == "administrator" && (value == "yes" || value == "no")) {
            settings.administrator = value == "yes";
        } else if (name == "version") {
            unsigned long major = 0;
            unsigned long minor = 0;
            char extra = 0;
            // Parsed as strictly as the file: "10.0" is taken, but "10.0.1" makes %c match the
            // dot, gives 3 and prints the usage.
            if (std::sscanf(value.c_str(), "%lu.%lu%c", &major, &minor, &extra) != 2) {
                return Usage(err);
            }
            settings.majorVersion = major;
            settings.minorVersion = minor;
        } else if (name == "acp") {
            unsigned long codePage = 0;
            char extra = 0;
            if (std::sscanf(value.c_str(), "%lu%c", &codePage, &extra) != 1 || !IsMachineCodePage(codePage)) {
                return Usage(err);
            }
            settings.ansiCodePage = static_cast<unsigned>(codePage);
        } else {
            return Usage(err);
        }
    }
    std::string error;
    if (!SaveMachineSettings(settings, &error)) {
        err << "machine: " << error << "\n";
        return 1;
    }
    // Prints what was saved, in the same lines a bare "machine" shows.
    Show(settings, out);
    return 0;
}

} // namespace pondwick::sim
