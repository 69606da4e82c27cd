// The one choice of machine on Windows: this computer's own system calls (the default), or the simulated
// machine hosted inside the program, for tests and for a computer without a hosted-network driver. Only
// Windows code lives here.
#include "platform/machine/windows/choice.h"

#include "platform/machine/windows/windows_machine.h"

#include <cstdlib>
#include <cstring>

namespace pondwick::machine {

WindowsMachineKind ChooseWindowsMachine(const char* fromEnvironment) {
    if (fromEnvironment != nullptr && std::strcmp(fromEnvironment, "sim") == 0) {
        return WindowsMachineKind::Simulated;
    }
    return WindowsMachineKind::System;
}

namespace {

// Read on each call, not once: tests change the environment while the process runs.
WindowsMachineKind ChosenKind() {
    return ChooseWindowsMachine(std::getenv("PONDWICK_ENVIRONMENT"));
}

} // namespace

WindowsMachine& CurrentWindowsMachine() {
    switch (ChosenKind()) {
    case WindowsMachineKind::Simulated:
        return SimulatedMachine();
    case WindowsMachineKind::System:
        break;
    }
    return SystemMachine();
}

bool SimulatedMachineChosen() {
    return ChosenKind() == WindowsMachineKind::Simulated;
}

} // namespace pondwick::machine
