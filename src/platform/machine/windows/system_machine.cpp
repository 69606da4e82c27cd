// This computer on Windows: its own kernel and sharing manager. Only Windows code lives here.
#include "platform/machine/windows/windows_machine.h"

namespace pondwick::machine {

namespace {

using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW* info);

class SystemWindowsMachine final : public WindowsMachine {
public:
    BOOL QueryVersion(OSVERSIONINFOW* info) override {
        // RtlGetVersion answers with the running kernel's version whatever the manifest says; ntdll is in
        // every process, so it is only looked up, never loaded.
        HMODULE ntdll = GetModuleHandleW(TEXT("ntdll.dll"));
        auto rtlGetVersion = ntdll != nullptr
                                 ? reinterpret_cast<RtlGetVersionFunction>(
                                       reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")))
                                 : nullptr;
        if (rtlGetVersion == nullptr || rtlGetVersion(info) != 0) {
            SetLastError(ERROR_PROC_NOT_FOUND);
            return FALSE;
        }
        return TRUE;
    }
    // The system's sharing objects come from the system and never read a backend; the backend only answers
    // which of the sharing calls are armed to fail, and failures are armed in the simulated machine's state
    // whichever machine runs.
    std::unique_ptr<sharing::SharingBackend> CreateSharingBackend() override {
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
