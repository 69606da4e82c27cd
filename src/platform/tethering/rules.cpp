/*
 * Checks a network name and a passphrase against the Mobile Hotspot's limits, returning zero or a
 * Win32 code. It also turns the system's TetheringOperationStatus numbers into an outcome: the
 * Win32 code for the window, the reason in words and one piece of advice. Both checks share one
 * rule: the text may not start or end with a space. The status mapping is a plain switch whose
 * default names any number it does not know.
 */
#include "platform/tethering/rules.h"

#include "platform/win/errors.h"

namespace pondwick::tethering {

namespace {

// True only for non-empty text whose first or last byte is a space. An empty vector is false, so
// each caller tests emptiness itself where that matters.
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

// Emptiness and edge spaces are tested before length. So a 40-byte name that ends with a space
// gets ERROR_INVALID_PARAMETER, not ERROR_BAD_LENGTH. A name of exactly 32 bytes passes.
DWORD CheckNetworkName(const std::vector<BYTE>& name) {
    if (name.empty() || SpaceAtAnEnd(name)) {
        return ERROR_INVALID_PARAMETER;
    }
    return name.size() > 32 ? ERROR_BAD_LENGTH : ERROR_SUCCESS;
}

// Length is checked first, then every byte must lie in 0x20..0x7E. A space inside is allowed: "my
// pass word" (12 bytes) passes, while " mypassword" fails on its leading space and a 7-byte text
// fails on length.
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
    // Statuses 10 and 11 are both band problems and share this advice.
    constexpr const char* kOtherBand = "Choose another band for the Mobile Hotspot in Windows' Settings "
                                       "(Network & Internet > Mobile hotspot), then start again.";
    switch (status) {
    case 0:
        // Success: error 0 and all text fields empty, which is what callers test for.
        return {};
    case 1:
        return {kErrorGenFailure, "the system gave no reason",
                "Start the Mobile Hotspot once from Windows' Settings (Network & Internet > Mobile hotspot), "
                "which may say more."};
    case 2:
        return {kErrorDeviceNotConnected, "the mobile broadband device is turned off",
                "Turn the mobile broadband device on, or connect this computer to the Internet another way."};
    case 3:
        return {kErrorNotReady, "Wi-Fi is turned off", "Turn Wi-Fi on, then start again."};
    case 4:
        return {kErrorTimeout, "the mobile operator did not confirm the plan in time",
                "Try again when the mobile network answers."};
    case 5:
        return {ERROR_ACCESS_DENIED, "the mobile operator's plan does not allow sharing",
                "Connect this computer to the Internet another way, or ask the operator to allow sharing."};
    case 6:
        return {kErrorBusy, "another change of the hotspot is under way", "Wait a moment, then try again."};
    case 7:
        return {kErrorDeviceNotAvailable, "Bluetooth is turned off",
                "Turn Bluetooth on, or let the Mobile Hotspot share over Wi-Fi in Windows' Settings."};
    case 8:
        return {kErrorNetworkUnreachable, "no Internet connection to share",
                "Connect this computer to the Internet, then start again."};
    case 9:
        return {kErrorServiceAlreadyRunning, "the Mobile Hotspot is already on",
                "Stop it in Windows' Settings, then start it here."};
    case 10:
        return {ERROR_NOT_SUPPORTED, "the Wi-Fi adapter cannot host a network on the chosen band",
                kOtherBand};
    case 11:
        return {kErrorBadConfiguration,
                "the chosen band interferes with this computer's own Wi-Fi connection", kOtherBand};
    // Any other number lands here, negative ones too. For example, status 42 gives
    // kErrorGenFailure with the words "the system answered with status 42".
    default:
        return {kErrorGenFailure, "the system answered with status " + std::to_string(status),
                "Start the Mobile Hotspot once from Windows' Settings, which may say more."};
    }
}

} // namespace pondwick::tethering
