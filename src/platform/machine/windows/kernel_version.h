// The running kernel's version, for the system machine. Only Windows declarations live here.
#pragma once

#include "platform/win/types.h"

namespace pondwick::machine {

// Fills the version of `info` (its size field set) from the kernel, whatever the program's manifest says.
// FALSE with ERROR_PROC_NOT_FOUND when the kernel cannot be asked.
BOOL QueryKernelVersion(OSVERSIONINFOW* info);

} // namespace pondwick::machine
