// The system's random source on Linux: the kernel's generator through getrandom.
#include "platform/os/random.h"

#include "platform/os/fault.h"
#include "platform/os/handle.h"
#include "platform/win/errors.h"

#include <cerrno>
#include <sys/random.h>

namespace pondwick::os {

bool FillRandom(void* buffer, std::size_t size) {
    if (InjectedFailure("BCryptGenRandom")) {
        return false;
    }
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t filled = 0;
    // Blocks only until the kernel's pool is first initialised; larger requests may come back short.
    while (filled < size) {
        const ssize_t got = getrandom(bytes + filled, size - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            SetLastError(errno == ENOSYS ? ERROR_NOT_SUPPORTED : ERROR_GEN_FAILURE);
            return false;
        }
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace pondwick::os
