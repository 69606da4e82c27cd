// Choosing the backend the hosted-network calls use. Only portable code lives here; what may stand in for the
// default on a platform is that platform's (stand_in.h).
#include "platform/wlansvc/backend.h"

#include "platform/win/errors.h"
#include "platform/wlansvc/stand_in.h"

#include <atomic>

namespace pondwick::wlansvc {

namespace {
std::atomic<Backend*> g_testBackend{nullptr};
}

DWORD Backend::Diagnose(std::vector<protocol::DiagnosisCheck>&) {
    return ERROR_NOT_SUPPORTED;
}

Backend& CurrentBackend() {
    Backend* backend = g_testBackend.load();
    if (backend == nullptr) {
        backend = StandInBackend();
    }
    return backend != nullptr ? *backend : DefaultBackend();
}

void SetBackendForTesting(Backend* backend) {
    g_testBackend.store(backend);
}

bool TestingBackendInstalled() {
    return g_testBackend.load() != nullptr;
}

} // namespace pondwick::wlansvc
