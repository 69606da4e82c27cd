// Code-page conversions between UTF-16 and the system's byte code pages, as the wireless code relies on
// them, plus plain UTF-16/UTF-8 helpers. Only portable code lives here.
#pragma once

#include "platform/win/types.h"

#include <functional>
#include <string>
#include <string_view>

inline constexpr UINT CP_WINDOWS_1252 = 1252;
#ifndef _WIN32
inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_UTF8 = 65001;

inline constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;
inline constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;

// The "ANSI code page": 1252 or 65001. The environment variable PONDWICK_ACP chooses it for one process
// (65001 when it names anything but 1252); without it, the simulated machine's setting ("acp" of pondwick-sim
// machine) as it was when the process first asked; 65001 on any other machine.
UINT GetACP();

// Both calls follow the platform's contract: a length of -1 converts up to and including the terminator; an
// output size of 0 only measures; a too-small output fails with ERROR_INSUFFICIENT_BUFFER; the result is the
// number of units written or needed, 0 on failure with the last error set.
//
// WideCharToMultiByte refuses what Windows refuses for each code page:
// - Windows-1252: the only flag is WC_NO_BEST_FIT_CHARS (best-fit look-alikes are never made either way); a
//   character the code page lacks becomes `defaultChar` (or '?') and sets *usedDefaultChar.
// - UTF-8: the only flag is WC_ERR_INVALID_CHARS (any other gives ERROR_INVALID_FLAGS), and `defaultChar` and
//   `usedDefaultChar` must be null (ERROR_INVALID_PARAMETER). The one thing UTF-8 cannot encode, an unpaired
//   surrogate, fails the call with ERROR_NO_UNICODE_TRANSLATION under that flag and becomes U+FFFD without
//   it.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR bytes, int byteSize,
                        LPCSTR defaultChar, BOOL* usedDefaultChar);
// MultiByteToWideChar: with MB_ERR_INVALID_CHARS a byte sequence invalid in the code page fails with
// ERROR_NO_UNICODE_TRANSLATION; without it such bytes become U+FFFD. Code page 1252's five undefined bytes
// are invalid.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR bytes, int byteLength, LPWSTR wide, int wideSize);
#endif

namespace pondwick::os {

#ifndef _WIN32

enum class ConversionCall { WideCharToMultiByte, MultiByteToWideChar };
// For tests: sees the result of every conversion after it ran and returns the result the caller gets. To
// fail the call, return 0 and set `lastError`. Process-wide; an empty function removes it.
using ConversionHook = std::function<int(ConversionCall call, int result, DWORD& lastError)>;
void SetConversionHookForTesting(ConversionHook hook);
#endif

// Lossless for valid input; invalid sequences become U+FFFD. Never throws for bad input.
WString Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(WStringView text);

} // namespace pondwick::os
