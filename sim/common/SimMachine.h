// What the simulated machine tells the program about itself: administrator membership and the OS version.
#pragma once

#include <string>

namespace pondwick::sim {

struct MachineSettings {
    bool administrator = true;
    unsigned long majorVersion = 10;
    unsigned long minorVersion = 0;
};

// Reads machine.conf in SimDirectory(); a missing or unreadable file, or a line it does not know, gives the
// defaults for what it covers. Lines are "administrator=yes|no" and "version=MAJOR.MINOR".
MachineSettings LoadMachineSettings();
// Writes machine.conf (mode 0600) atomically. Returns false with a reason when it cannot.
bool SaveMachineSettings(const MachineSettings& settings, std::string* error);

} // namespace pondwick::sim
