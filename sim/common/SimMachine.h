// What the simulated machine tells the program about itself: administrator membership, the OS version and the
// ANSI code page.
#pragma once

#include <string>

namespace pondwick::sim {

struct MachineSettings {
    bool administrator = true;
    unsigned long majorVersion = 10;
    unsigned long minorVersion = 0;
    // 65001 (UTF-8) or 1252 (Windows-1252), the only code pages the conversions know.
    unsigned ansiCodePage = 65001;
};

// Whether the code page can be the machine's ANSI code page.
bool IsMachineCodePage(unsigned long codePage);

// Reads machine.conf in SimDirectory(); a missing or unreadable file, or a line it does not know, gives the
// defaults for what it covers. Lines are "administrator=yes|no", "version=MAJOR.MINOR" and "acp=1252|65001".
MachineSettings LoadMachineSettings();
// Writes machine.conf (mode 0600) atomically. Returns false with a reason when it cannot.
bool SaveMachineSettings(const MachineSettings& settings, std::string* error);

} // namespace pondwick::sim
