// The diagnosis through the hosted-network API alone: all a machine without a service of ours can say.
#include "diagnosis/MachineDiagnosis.h"
#include "platform/win/errors.h"
#include "platform/wlansvc/wlanapi.h"

#include <string>

namespace pondwick::diagnosis {

// Builds the checks in a fixed order: service, enabled, hosted_network. A service that cannot be
// opened ends the list after its single check.
std::vector<DiagnosisCheck> DiagnoseThroughApi() {
    std::vector<DiagnosisCheck> checks;
    DWORD version = 0;
    HANDLE client = nullptr;
    const DWORD opened = WlanOpenHandle(2, nullptr, &version, &client);
    if (opened != ERROR_SUCCESS) {
        // Only ERROR_SERVICE_NOT_ACTIVE gets the advice to start the service; any other error gets
        // the advice to restart it.
        checks.push_back(
            {"wlan_service", CheckState::Problem,
             "the wireless service could not be opened (error " + std::to_string(opened) + ")",
             opened == ERROR_SERVICE_NOT_ACTIVE
                 ? "Start the WLAN AutoConfig service (sc start wlansvc), or use a computer with a "
                   "Wi-Fi adapter."
                 : "Restart the computer's wireless service."});
        return checks;
    }
    checks.push_back({"wlan_service", CheckState::Ok, "the wireless service runs", {}});

    DWORD size = 0;
    PVOID data = nullptr;
    WLAN_OPCODE_VALUE_TYPE type{};
    // Starts true, so an unreadable flag counts as allowed below, where an unavailable network
    // then becomes a Problem rather than Unknown.
    bool enabled = true;
    // The value is used only when the call succeeds and returns at least a BOOL's worth of bytes.
    if (WlanHostedNetworkQueryProperty(client, wlan_hosted_network_opcode_enable, &size, &data, &type,
                                       nullptr) == ERROR_SUCCESS &&
        data != nullptr && size >= sizeof(BOOL)) {
        enabled = *static_cast<BOOL*>(data) != FALSE;
        checks.push_back(
            enabled ? DiagnosisCheck{"enabled", CheckState::Ok, "the hosted network is allowed", {}}
                    : DiagnosisCheck{"enabled", CheckState::Problem, "the hosted network is disallowed",
                                     "Allow it: netsh wlan set hostednetwork mode=allow"});
    } else {
        checks.push_back({"enabled", CheckState::Unknown, "the enable flag could not be read", {}});
    }
    // Freed on either branch, since a buffer may come back even when the call failed or its size
    // was too small.
    if (data != nullptr) {
        WlanFreeMemory(data);
    }

    WLAN_HOSTED_NETWORK_STATUS* status = nullptr;
    if (WlanHostedNetworkQueryStatus(client, &status, nullptr) == ERROR_SUCCESS && status != nullptr) {
        // Any state other than unavailable means the driver offers the network.
        if (status->HostedNetworkState != wlan_hosted_network_unavailable) {
            checks.push_back(
                {"hosted_network", CheckState::Ok, "the adapter's driver offers a hosted network", {}});
        } else if (enabled) {
            checks.push_back(
                {"hosted_network", CheckState::Problem, "the hosted network is unavailable although allowed",
                 "Switch Wi-Fi on; if it is on, the driver cannot host a network (netsh wlan show drivers: "
                 "\"Hosted network supported\"): use an adapter whose driver can."});
        } else {
            checks.push_back({"hosted_network", CheckState::Unknown, "unavailable while disallowed", {}});
        }
        WlanFreeMemory(status);
    } else {
        checks.push_back(
            {"hosted_network", CheckState::Unknown, "the hosted network's status could not be read", {}});
    }
    // Closed on this path only; the early return above had no handle to close.
    WlanCloseHandle(client, nullptr);
    return checks;
}

} // namespace pondwick::diagnosis
