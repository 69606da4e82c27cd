// The system's own text of an error code, for the boxes that tell the user what went wrong. Only portable
// code lives here.
#pragma once

#include "platform/win/types.h"

#ifndef _WIN32
inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
inline constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;

// Writes the text of the Win32 error `messageId` into `buffer`, which holds `size` units including the
// terminator, and returns the units written without it. Only what the program asks is supported: the flags
// FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, no source, language 0 and no arguments. This
// layer knows the texts of the codes its machines give; for any other the result is 0 with the last error
// ERROR_MR_MID_NOT_FOUND, as for a code the system has no text for. A buffer too small gives 0 with
// ERROR_INSUFFICIENT_BUFFER; other arguments 0 with ERROR_INVALID_PARAMETER.
DWORD FormatMessageW(DWORD flags, const void* source, DWORD messageId, DWORD languageId, LPWSTR buffer,
                     DWORD size, void* arguments);
#endif
