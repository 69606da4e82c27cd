// The texts of the error codes the portable machines give. Only portable code lives here.
#include "platform/os/message_text.h"

#include "platform/os/handle.h"
#include "platform/win/errors.h"

namespace {

// Each entry pairs one error code with its terminated UTF-16 text.
struct MessageText {
    DWORD code;
    const WCHAR* text;
};

// Each ends as the system's texts do, with a line break, which callers trim.
constexpr MessageText kTexts[] = {
    {ERROR_ACCESS_DENIED, TEXT("Access is denied.\r\n")},
    {ERROR_NOT_ENOUGH_MEMORY, TEXT("Not enough memory is available to complete this operation.\r\n")},
    {ERROR_GEN_FAILURE, TEXT("A device attached to the system is not functioning.\r\n")},
    {ERROR_NOT_SUPPORTED, TEXT("The request is not supported.\r\n")},
    {ERROR_INVALID_PARAMETER, TEXT("The parameter is incorrect.\r\n")},
    {120, TEXT("This function is not supported on this system.\r\n")},
    {ERROR_SERVICE_NOT_ACTIVE, TEXT("The service has not been started.\r\n")},
    {ERROR_INVALID_STATE, TEXT("The resource is not in the correct state to perform the requested "
                               "operation.\r\n")},
};

} // namespace

DWORD FormatMessageW(DWORD flags, const void* source, DWORD messageId, DWORD languageId, LPWSTR buffer,
                     DWORD size, void* arguments) {
    // Any call shape other than the single supported one is refused before any lookup.
    if (flags != (FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS) || source != nullptr ||
        languageId != 0 || arguments != nullptr || buffer == nullptr || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    for (const MessageText& entry : kTexts) {
        if (entry.code != messageId) {
            continue;
        }
        // This counts the units before the terminator. "Access is denied.\r\n" is 19 units.
        DWORD length = 0;
        while (entry.text[length] != 0) {
            ++length;
        }
        // The buffer must also hold the terminator. For the 19-unit text, a size of 19 fails and a
        // size of 20 succeeds.
        if (length >= size) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        // The copy runs through index `length`, so the terminator is copied too, while the
        // returned count leaves it out.
        for (DWORD i = 0; i <= length; ++i) {
            buffer[i] = entry.text[i];
        }
        return length;
    }
    // This is reached only when no entry has the code.
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
}
