// Where a platform whose machines all serve the calls through a backend sends them: always to the backend,
// whose diagnosis is the service's. Only portable code lives here.
#include "platform/wlansvc/backend.h"
#include "platform/wlansvc/stand_in.h"

namespace pondwick::wlansvc {

Backend* StandInBackend() {
    return nullptr;
}

DWORD DiagnoseWirelessService(std::vector<protocol::DiagnosisCheck>& checks) {
    return CurrentBackend().Diagnose(checks);
}

} // namespace pondwick::wlansvc
