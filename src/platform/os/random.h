// The system's random source, for secrets the program makes itself. Only portable declarations live here.
#pragma once

#include "platform/win/types.h"

#include <cstddef>

namespace pondwick::os {

// Fills `buffer` with `size` bytes from the system's cryptographic random source (getrandom on Linux, the
// system's preferred generator on Windows). Never falls back to a weaker source: returns false with the last
// error set when the source cannot give them. A test makes it fail with FailCall("BCryptGenRandom", ...).
bool FillRandom(void* buffer, std::size_t size);

} // namespace pondwick::os
