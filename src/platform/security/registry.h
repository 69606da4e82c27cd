// The machine-wide policy store, read in the shape of the registry calls the program makes. Only portable
// code lives here.
#pragma once

#include "platform/win/types.h"

#ifndef _WIN32
struct HKEY__;
using HKEY = HKEY__*;
using REGSAM = DWORD;

inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u));
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD RRF_RT_REG_DWORD = 0x00000010;
inline constexpr DWORD RRF_RT_REG_BINARY = 0x00000008;
inline constexpr DWORD RRF_RT_DWORD = RRF_RT_REG_DWORD | RRF_RT_REG_BINARY;
inline constexpr LONG ERROR_UNSUPPORTED_TYPE = 1630;

// The store is the file etc/pondwick/policy.reg under $PONDWICK_POLICY_ROOT (default "/"), written by the
// machine's administrator in the familiar export layout; the program only reads it:
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Policies\Microsoft\Windows\Network Connections]
//   "NC_ShowSharedAccessUI"=dword:00000000
//
// Values may also be hex:aa,bb,... (binary) or "text" (string). Key and value names compare without regard to
// letter case. Only HKEY_LOCAL_MACHINE is available, for reading.
//
// Each call returns ERROR_SUCCESS or a Win32 error: ERROR_FILE_NOT_FOUND for a missing key or value.
LONG RegOpenKeyExW(HKEY root, LPCWSTR subKey, DWORD options, REGSAM access, HKEY* result);
// RRF_RT_DWORD accepts a REG_DWORD or a four-byte REG_BINARY; another type or size gives
// ERROR_UNSUPPORTED_TYPE, and a buffer smaller than the value ERROR_MORE_DATA.
LONG RegGetValueW(HKEY key, LPCWSTR subKey, LPCWSTR valueName, DWORD flags, DWORD* type, void* data,
                  DWORD* dataSize);
LONG RegCloseKey(HKEY key);
#endif
