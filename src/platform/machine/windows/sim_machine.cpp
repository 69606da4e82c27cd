// The simulated machine on Windows, hosted inside the program: its facts are what the simulation is told,
// its sharing the simulated state file. The one place on Windows that reaches into the simulated environment.
#include "platform/machine/windows/windows_machine.h"
#include "sim/common/SimMachine.h"
#include "sim/sharing/SimSharingBackend.h"

namespace pondwick::machine {

namespace {

class SimulatedWindowsMachine final : public WindowsMachine {
public:
    BOOL QueryVersion(OSVERSIONINFOW* info) override {
        const sim::MachineSettings settings = sim::LoadMachineSettings();
        info->dwMajorVersion = static_cast<DWORD>(settings.majorVersion);
        info->dwMinorVersion = static_cast<DWORD>(settings.minorVersion);
        return TRUE;
    }
    std::unique_ptr<sharing::SharingBackend> CreateSharingBackend() override {
        return sim::CreateSimSharingBackend();
    }
};

} // namespace

WindowsMachine& SimulatedMachine() {
    // Never destroyed: whatever runs while the process ends may still ask it.
    static SimulatedWindowsMachine* const machine = new SimulatedWindowsMachine;
    return *machine;
}

} // namespace pondwick::machine
