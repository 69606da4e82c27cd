// The system's random source on Windows: BCryptGenRandom with the system's preferred generator, bound at run
// time from the system folder's bcrypt.dll, so that the program starts even where it is missing.
#include "platform/os/random.h"

#include "platform/os/fault.h"

#include <limits>

namespace pondwick::os {

namespace {

// NTSTATUS BCryptGenRandom(BCRYPT_ALG_HANDLE hAlgorithm, PUCHAR pbBuffer, ULONG cbBuffer, ULONG dwFlags)
using BCryptGenRandomFunction = LONG(WINAPI*)(void* algorithm, PUCHAR buffer, ULONG size, ULONG flags);
constexpr ULONG kUseSystemPreferredRng = 0x00000002; // BCRYPT_USE_SYSTEM_PREFERRED_RNG

BCryptGenRandomFunction Bind() {
    // Loaded once and kept for the life of the process; only from the system folder.
    static const BCryptGenRandomFunction function = [] {
        const HMODULE module = LoadLibraryExW(L"bcrypt.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (module == nullptr) {
            return BCryptGenRandomFunction{};
        }
        return reinterpret_cast<BCryptGenRandomFunction>(
            reinterpret_cast<void*>(GetProcAddress(module, "BCryptGenRandom")));
    }();
    return function;
}

} // namespace

bool FillRandom(void* buffer, std::size_t size) {
    if (InjectedFailure("BCryptGenRandom")) {
        return false;
    }
    const BCryptGenRandomFunction generate = Bind();
    if (generate == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return false;
    }
    auto* bytes = static_cast<PUCHAR>(buffer);
    while (size > 0) {
        const ULONG chunk = size > std::numeric_limits<ULONG>::max() ? std::numeric_limits<ULONG>::max()
                                                                     : static_cast<ULONG>(size);
        // Any NTSTATUS other than STATUS_SUCCESS (0) is a failure; none of them leaves usable bytes.
        if (generate(nullptr, bytes, chunk, kUseSystemPreferredRng) != 0) {
            SetLastError(ERROR_GEN_FAILURE);
            return false;
        }
        bytes += chunk;
        size -= chunk;
    }
    return true;
}

} // namespace pondwick::os
