// Windows kinds the system's code is written in: fixed-width integers under their usual names, the result
// code and the Win32-error rule. Only portable code lives here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#ifdef _WIN32
// On Windows the platform's own headers name every kind; only the string types are ours.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The platform's own HRESULT_FROM_WIN32 is a function; mingw-w64's headers make it a macro that evaluates its
// argument twice, so that HRESULT_FROM_WIN32(SomeCall()) made the call twice. The function below serves both.
#undef HRESULT_FROM_WIN32

using WString = std::basic_string<WCHAR>;
using WStringView = std::basic_string_view<WCHAR>;
#else
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using LONG64 = std::int64_t;
using BOOL = int;
// The system's text is UTF-16, counted in code units. Windows' own character is wchar_t; here the 16-bit
// character is char16_t. TEXT("...") makes a literal of that character on either, so one source serves both.
using WCHAR = char16_t;
#define TEXT(quote) u##quote
using WString = std::basic_string<WCHAR>;
using WStringView = std::basic_string_view<WCHAR>;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPSTR = char*;
using LPCSTR = const char*;
using PVOID = void*;
using LPVOID = void*;
using HANDLE = void*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HRESULT = std::int32_t;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

inline constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
inline constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}
#endif

// 0 and negative values pass unchanged; a positive Win32 code keeps its low 16 bits under the Win32 facility.
inline constexpr HRESULT HRESULT_FROM_WIN32(std::int64_t code) {
    if (code <= 0) {
        return static_cast<HRESULT>(code);
    }
    return static_cast<HRESULT>(0x80070000u | (static_cast<std::uint32_t>(code) & 0xFFFFu));
}

