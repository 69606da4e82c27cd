#include "platform/tethering/rules.h"

#include "platform/win/errors.h"

namespace pondwick::tethering {

namespace {

bool SpaceAtAnEnd(const std::vector<BYTE>& text) {
    return !text.empty() && (text.front() == ' ' || text.back() == ' ');
}

// The Win32 codes below that the platform's error header does not name.
constexpr DWORD kErrorNotReady = 21;
constexpr DWORD kErrorGenFailure = 31;
constexpr DWORD kErrorBusy = 170;
constexpr DWORD kErrorServiceAlreadyRunning = 1056;
constexpr DWORD kErrorDeviceNotConnected = 1167;
constexpr DWORD kErrorNetworkUnreachable = 1231;
constexpr DWORD kErrorTimeout = 1460;
constexpr DWORD kErrorBadConfiguration = 1610;
constexpr DWORD kErrorDeviceNotAvailable = 4319;

} // namespace

DWORD CheckNetworkName(const std::vector<BYTE>& name) {
    if (name.empty() || SpaceAtAnEnd(name)) {
        return ERROR_INVALID_PARAMETER;
    }
    return name.size() > 32 ? ERROR_BAD_LENGTH : ERROR_SUCCESS;
}

DWORD CheckPassphrase(const std::vector<BYTE>& passphrase) {
    if (passphrase.size() < 8 || passphrase.size() > 63 || SpaceAtAnEnd(passphrase)) {
        return ERROR_BAD_FORMAT;
    }
    for (const BYTE b : passphrase) {
        if (b < 0x20 || b > 0x7E) {
            return ERROR_BAD_FORMAT;
        }
    }
    return ERROR_SUCCESS;
}

OperationOutcome OutcomeOfStatus(std::int32_t status) {
    switch (status) {
    case 0:
        return {};
    case 1:
        return {kErrorGenFailure, "the system gave no reason"};
    case 2:
        return {kErrorDeviceNotConnected, "the mobile broadband device is turned off"};
    case 3:
        return {kErrorNotReady, "Wi-Fi is turned off"};
    case 4:
        return {kErrorTimeout, "the mobile operator did not confirm the plan in time"};
    case 5:
        return {ERROR_ACCESS_DENIED, "the mobile operator's plan does not allow sharing"};
    case 6:
        return {kErrorBusy, "another change of the hotspot is under way"};
    case 7:
        return {kErrorDeviceNotAvailable, "Bluetooth is turned off"};
    case 8:
        return {kErrorNetworkUnreachable, "no Internet connection to share"};
    case 9:
        return {kErrorServiceAlreadyRunning, "the Mobile Hotspot is already on"};
    case 10:
        return {ERROR_NOT_SUPPORTED, "the Wi-Fi adapter cannot host a network on the chosen band"};
    case 11:
        return {kErrorBadConfiguration,
                "the chosen band interferes with this computer's own Wi-Fi connection"};
    default:
        return {kErrorGenFailure, "the system answered with status " + std::to_string(status)};
    }
}

} // namespace pondwick::tethering
