// The sharing backend behind the simulated objects on Windows: the simulated machine. (The system's own
// sharing manager needs no backend: in the native environment objects come from the system.)
#include "platform/sharing/default_backend.h"

#include "sim/sharing/SimSharingBackend.h"

namespace pondwick::sharing {

std::unique_ptr<SharingBackend> CreateDefaultSharingBackend() {
    return pondwick::sim::CreateSimSharingBackend();
}

} // namespace pondwick::sharing
