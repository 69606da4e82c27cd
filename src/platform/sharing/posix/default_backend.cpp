// The default sharing backend on POSIX systems: the simulated machine, until a real backend is chosen here.
#include "platform/sharing/default_backend.h"

#include "sim/sharing/SimSharingBackend.h"

namespace pondwick::sharing {

std::unique_ptr<SharingBackend> CreateDefaultSharingBackend() {
    return pondwick::sim::CreateSimSharingBackend();
}

} // namespace pondwick::sharing
