// Bounded formatting of UTF-16 text as the C run time's safe-string functions offer it. Only portable code
// lives here.
#pragma once

#include "platform/win/errors.h"

#include <cstddef>

#ifdef _WIN32
#ifndef STRSAFE_NO_DEPRECATE
#define STRSAFE_NO_DEPRECATE
#endif
#include <strsafe.h>
#else
inline constexpr HRESULT STRSAFE_E_INSUFFICIENT_BUFFER = static_cast<HRESULT>(0x8007007Au);
inline constexpr HRESULT STRSAFE_E_INVALID_PARAMETER = static_cast<HRESULT>(0x80070057u);

// Formats into `dest`, which holds `destSize` units including the terminator; the result is always
// terminated. Returns S_OK, STRSAFE_E_INSUFFICIENT_BUFFER when the text was cut to destSize - 1 units, or
// STRSAFE_E_INVALID_PARAMETER for a null or empty buffer.
//
// Conversions: %d %i %u %x %X with flags '-' '0' and a width (an 'l' is accepted and ignored, arguments are
// 32-bit); %s and %ws take a UTF-16 text (null prints "(null)"); %c takes a UTF-16 unit; %% prints '%'.
// Anything else is copied as it stands, so a stray '%' in a format never reads an argument.
HRESULT StringCchPrintfW(LPWSTR dest, std::size_t destSize, LPCWSTR format, ...);
#endif
