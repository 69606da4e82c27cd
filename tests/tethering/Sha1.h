// SHA-1 of a byte string, from the platform's own implementation (BCrypt on Windows, nettle elsewhere): the
// tests hash type signatures the way the system derives the identifiers of generic interfaces.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pondwick::tethering::testing {

// False when the platform's hash could not be used.
bool Sha1(const std::string& bytes, std::array<std::uint8_t, 20>& digest);

} // namespace pondwick::tethering::testing
