// Choosing the backend the hosted-network calls use. Only portable code lives here.
#include "platform/wlansvc/backend.h"

#ifdef _WIN32
#include "platform/machine/windows/choice.h"
#endif

#include <atomic>

namespace pondwick::wlansvc {

namespace {
std::atomic<Backend*> g_testBackend{nullptr};
}

Backend& CurrentBackend() {
    Backend* backend = g_testBackend.load();
#ifdef _WIN32
    // On Windows the machine may carry the calls to the system's Mobile Hotspot in place of the default.
    if (backend == nullptr) {
        backend = machine::MobileHotspotBackend();
    }
#endif
    return backend != nullptr ? *backend : DefaultBackend();
}

void SetBackendForTesting(Backend* backend) {
    g_testBackend.store(backend);
}

bool TestingBackendInstalled() {
    return g_testBackend.load() != nullptr;
}

} // namespace pondwick::wlansvc
