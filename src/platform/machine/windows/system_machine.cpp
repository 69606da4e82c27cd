// This computer on Windows: its own kernel and sharing manager. Only Windows code lives here.
#include "platform/machine/windows/choice.h"
#include "platform/machine/windows/kernel_version.h"
#include "platform/machine/windows/windows_machine.h"
#include "platform/sharing/windows/mobile_hotspot_sharing.h"

namespace pondwick::machine {

namespace {

class SystemWindowsMachine final : public WindowsMachine {
public:
    BOOL QueryVersion(OSVERSIONINFOW* info) override { return QueryKernelVersion(info); }
    // The system's Mobile Hotspot shares for itself. Otherwise the system's sharing objects come from the
    // system and never read a backend; the backend only answers which of the sharing calls are armed to
    // fail, and failures are armed in the simulated machine's state whichever machine runs.
    std::unique_ptr<sharing::SharingBackend> CreateSharingBackend() override {
        if (wlansvc::Backend* hotspot = MobileHotspotBackend(); hotspot != nullptr) {
            return sharing::CreateMobileHotspotSharing(*hotspot);
        }
        return SimulatedMachine().CreateSharingBackend();
    }
};

} // namespace

WindowsMachine& SystemMachine() {
    // Never destroyed: whatever runs while the process ends may still ask it.
    static SystemWindowsMachine* const machine = new SystemWindowsMachine;
    return *machine;
}

} // namespace pondwick::machine
