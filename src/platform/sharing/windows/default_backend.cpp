// The sharing backend used on Windows when none is installed: the chosen machine's.
#include "platform/sharing/default_backend.h"

#include "platform/machine/windows/windows_machine.h"

namespace pondwick::sharing {

std::unique_ptr<SharingBackend> CreateDefaultSharingBackend() {
    return machine::CurrentWindowsMachine().CreateSharingBackend();
}

} // namespace pondwick::sharing
