// The one choice of machine, and the platform's defaults that follow from it. Only portable code lives here.
#include "platform/machine/machine.h"
#include "platform/os/debug.h"
#include "platform/os/environment.h"
#include "platform/sharing/default_backend.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace pondwick::machine {

namespace {

// Set by CMake's PONDWICK_DEFAULT_MACHINE: 1 in the installed package, 0 in a build tree.
#ifndef PONDWICK_DEFAULT_MACHINE_LINUX
#error "the build names the default machine (PONDWICK_DEFAULT_MACHINE)"
#endif

// Builds the refusal message's list of accepted values and marks whichever one is the default.
// With Linux as the default it yields "use sim (the simulated machine) or linux (this computer,
// through pondwick-hostd, the default)."
std::string Accepted(MachineKind byDefault) {
    const bool simIsDefault = byDefault != MachineKind::Linux;
    return std::string("use sim (the simulated machine") + (simIsDefault ? ", the default" : "") +
           ") or linux (this computer, through pondwick-hostd" + (simIsDefault ? "" : ", the default") + ").";
}

// When non-null, CurrentMachine returns this in place of the chosen machine. It is atomic so a
// test may set it while other threads read it.
std::atomic<Machine*> g_testMachine{nullptr};

// Keeps the choice beside the machine made from it, so CurrentMachineChoice reports exactly what
// built the machine.
struct Chosen {
    MachineChoice choice;
    std::unique_ptr<Machine> machine;
};

// Made once, on first use, and kept until the process ends: backends hand out references into it.
Chosen& TheChosen() {
    // A function-local static's initializer runs once even if threads race to the first call, so
    // only one machine is ever made.
    static Chosen* chosen = [] {
        auto* made = new Chosen{ReadMachineChoice(), nullptr};
        switch (made->choice.kind) {
        case MachineKind::Simulated:
            made->machine = CreateSimulatedMachine();
            break;
        case MachineKind::Linux:
            made->machine = CreateLinuxMachine(HostdSocketPath());
            break;
        // A refused choice is written to stderr and the debug output, yet still yields a machine,
        // so the pointer read by CurrentMachine is never null.
        case MachineKind::Refused: {
            const std::string line = "Pondwick: " + made->choice.problem + "\n";
            std::fputs(line.c_str(), stderr);
            OutputDebugStringA(line.c_str());
            made->machine = CreateRefusedMachine();
            break;
        }
        }
        return made;
    }();
    return *chosen;
}

} // namespace

MachineKind DefaultMachine() {
    return PONDWICK_DEFAULT_MACHINE_LINUX ? MachineKind::Linux : MachineKind::Simulated;
}

// Precedence is a non-empty environment value, then a non-empty config value, then the default. An
// unrecognized value is refused, not replaced by the default. For example, an empty environment
// with config "linux" gives Linux, while environment "win" gives Refused, naming
// PONDWICK_ENVIRONMENT.
MachineChoice ChooseMachine(const char* fromEnvironment, const std::optional<std::string>& fromConfig,
                            const std::string& configPath, MachineKind byDefault) {
    std::string value;
    std::string source;
    if (fromEnvironment != nullptr && *fromEnvironment != '\0') {
        value = fromEnvironment;
        source = "PONDWICK_ENVIRONMENT";
    } else if (fromConfig && !fromConfig->empty()) {
        value = *fromConfig;
        source = "environment= in " + configPath;
    } else {
        // Falling back to the default is not a problem, so the problem text stays empty.
        return {byDefault == MachineKind::Linux ? MachineKind::Linux : MachineKind::Simulated, {}};
    }
    if (value == "sim") {
        return {MachineKind::Simulated, {}};
    }
    if (value == "linux") {
        return {MachineKind::Linux, {}};
    }
    return {MachineKind::Refused,
            "the machine \"" + value + "\" named by " + source + " is unknown; " + Accepted(byDefault)};
}

MachineChoice ReadMachineChoice() {
    return ChooseMachine(std::getenv("PONDWICK_ENVIRONMENT"), os::ReadConfigSetting("environment"),
                         os::ConfigFilePath(), DefaultMachine());
}

Machine& CurrentMachine() {
    // The override is checked on every call, so setting or clearing it takes effect at once.
    if (Machine* machine = g_testMachine.load(); machine != nullptr) {
        return *machine;
    }
    return *TheChosen().machine;
}

const MachineChoice& CurrentMachineChoice() {
    return TheChosen().choice;
}

void SetMachineForTesting(Machine* machine) {
    g_testMachine.store(machine);
}

std::string HostdSocketPath() {
    const char* path = std::getenv("PONDWICK_HOSTD_SOCKET");
    // An unset or empty variable both fall back to the fixed path.
    return path != nullptr && *path != '\0' ? std::string(path) : std::string("/run/pondwick/hostd.sock");
}

} // namespace pondwick::machine

// The platform facilities' defaults are the current machine's.

namespace pondwick::wlansvc {
// Each default asks the current machine at call time, so a test machine installed beforehand is
// the one it reaches.
Backend& DefaultBackend() {
    return machine::CurrentMachine().WirelessService();
}
} // namespace pondwick::wlansvc

namespace pondwick::sharing {
std::unique_ptr<SharingBackend> CreateDefaultSharingBackend() {
    return machine::CurrentMachine().CreateSharingBackend();
}
} // namespace pondwick::sharing

namespace pondwick::net {
std::shared_ptr<HostNameSource> DefaultHostNameSource() {
    return machine::CurrentMachine().CreateHostNames();
}
} // namespace pondwick::net
