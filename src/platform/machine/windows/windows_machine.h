// The machine the program runs on, on Windows, and the one choice of it. Only Windows declarations live
// here; the machines themselves are one file each beside this one.
#pragma once

#include "platform/machine/windows/wireless_way.h"
#include "platform/sharing/backend.h"
#include "platform/win/types.h"

#include <memory>

namespace pondwick::machine {

enum class WindowsMachineKind {
    System,    // this computer's own system calls (the default)
    Simulated, // "sim": the simulated machine hosted inside the program
};

// The machine a value of PONDWICK_ENVIRONMENT names: "sim" is the simulated one; any other value, or none,
// is this computer.
WindowsMachineKind ChooseWindowsMachine(const char* fromEnvironment);

class WindowsMachine {
public:
    WindowsMachine() = default;
    WindowsMachine(const WindowsMachine&) = delete;
    WindowsMachine& operator=(const WindowsMachine&) = delete;
    virtual ~WindowsMachine() = default;

    // Fills the version of `info`, whose size field is right and whose other fields are zero. FALSE with the
    // last error set when the version cannot be read.
    virtual BOOL QueryVersion(OSVERSIONINFOW* info) = 0;
    // The backend behind the simulated sharing objects, which also answers which sharing calls are armed to
    // fail.
    virtual std::unique_ptr<sharing::SharingBackend> CreateSharingBackend() = 0;
};

// The machine PONDWICK_ENVIRONMENT names, looked up on every call so that a test can change it. Every machine
// lives until the process ends.
WindowsMachine& CurrentWindowsMachine();

// The machines themselves.
WindowsMachine& SystemMachine();
WindowsMachine& SimulatedMachine();

} // namespace pondwick::machine
