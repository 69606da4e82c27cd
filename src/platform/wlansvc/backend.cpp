// Choosing the backend the hosted-network calls use. Only portable code lives here.
#include "platform/wlansvc/backend.h"

#include "platform/win/errors.h"
#ifdef _WIN32
#include "platform/machine/windows/choice.h"
#endif

#include <atomic>

namespace pondwick::wlansvc {

namespace {
std::atomic<Backend*> g_testBackend{nullptr};
}

DWORD Backend::Diagnose(std::vector<protocol::DiagnosisCheck>&) {
    return ERROR_NOT_SUPPORTED;
}

#ifndef _WIN32
// On Windows the calls may go to the system's own library instead: native_wlanapi.cpp decides there.
DWORD DiagnoseWirelessService(std::vector<protocol::DiagnosisCheck>& checks) {
    return CurrentBackend().Diagnose(checks);
}
#endif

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
