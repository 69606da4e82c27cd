// What the system's Mobile Hotspot accepts and what its answers mean to the program: the limits of its
// network name and passphrase, and the result of a start or stop as the Win32 code the window's error box
// shows, with the system's reason in words for the activity log. Only portable code lives here.
#pragma once

#include "platform/win/types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pondwick::tethering {

// 0, or the code the window reports: ERROR_INVALID_PARAMETER for an empty name or one that starts or ends
// with a space (the system refuses both), ERROR_BAD_LENGTH for more than 32 bytes.
DWORD CheckNetworkName(const std::vector<BYTE>& name);
// 0, or ERROR_BAD_FORMAT: the system takes 8 to 63 printable ASCII characters, the first and last no space.
DWORD CheckPassphrase(const std::vector<BYTE>& passphrase);

struct OperationOutcome {
    DWORD error = 0;        // 0 when the operation succeeded
    std::string words{};    // the system's reason, empty on success
    std::string advice{};   // one sentence a person can act on, empty on success
    std::wstring details{}; // what the system added to a failure, if anything
};

// The outcome of a start or stop from the status the system gave (TetheringOperationStatus); a status this
// program does not know is a general failure that names its number.
OperationOutcome OutcomeOfStatus(std::int32_t status);

} // namespace pondwick::tethering
