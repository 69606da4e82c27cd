// Keeps the input under test where a crash or a broken property can still write it out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pondwick::fuzz {

// From now on a fatal signal (a broken property aborts) writes the current input to `path` and says so on
// the standard error before the process dies. Call once.
void SaveInputOnCrash(const std::string& path);
// The input to save; it must stay alive until the next call. `label` says where it came from.
void SetCurrentInput(const std::uint8_t* data, std::size_t size, const std::string& label);

} // namespace pondwick::fuzz
