// What running the window as root means, told once on standard error before the window starts.
#pragma once

#include <cstdio>

namespace pondwick::app {

// Writes one sentence to `err` when the process runs as root; nothing otherwise.
void TellWhatRootGets(std::FILE* err);

} // namespace pondwick::app
