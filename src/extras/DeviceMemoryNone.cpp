// A build without the history (the Windows build, whose toolchain has no SQLite). Only portable code lives
// here.
#include "extras/DeviceMemory.h"

namespace pondwick::extras {

std::unique_ptr<DeviceMemory> DeviceMemory::Open(CString& why) {
    why = TEXT("This build of Pondwick keeps no history of devices.");
    return nullptr;
}

} // namespace pondwick::extras
