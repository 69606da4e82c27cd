/*
 * Computes a 20-byte SHA-1 digest with the platform's hash library: BCrypt on Windows, nettle
 * elsewhere, chosen at build time.
 */
#include "Sha1.h"

#ifdef _WIN32
// bcrypt.h needs the base types first.
// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on
#else
#include <nettle/sha1.h>
#endif

namespace pondwick::tethering::testing {

#ifdef _WIN32
bool Sha1(const std::string& bytes, std::array<std::uint8_t, 20>& digest) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    // BCrypt returns an NTSTATUS, and 0 is success; nothing has been opened yet when this fails.
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA1_ALGORITHM, nullptr, 0) != 0) {
        return false;
    }
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool done = BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0;
    if (done) {
        // BCryptHashData takes a non-const pointer, but it only reads the input.
        auto* data = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data()));
        done = BCryptHashData(hash, data, static_cast<ULONG>(bytes.size()), 0) == 0 &&
               BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0) == 0;
        // The hash object is destroyed whether or not hashing and finishing succeeded.
        BCryptDestroyHash(hash);
    }
    // Reached on every path after a successful open, so the provider is always closed.
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return done;
}
#else
// nettle's calls report no errors, so this version always returns true.
bool Sha1(const std::string& bytes, std::array<std::uint8_t, 20>& digest) {
    sha1_ctx context;
    sha1_init(&context);
    sha1_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    sha1_digest(&context, digest.size(), digest.data());
    return true;
}
#endif

} // namespace pondwick::tethering::testing
