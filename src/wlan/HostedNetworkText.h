// The conversions between the manager's texts and the bytes the wireless service takes, in the ANSI code
// page. Each returns a Win32 code, 0 on success.
#pragma once

#include "platform/wlansvc/wlanapi.h"

#include <string>

// Null or empty text: ERROR_INVALID_PARAMETER; more than 32 bytes (or nothing before the terminator):
// ERROR_BAD_LENGTH. Characters the code page lacks become its default character (in UTF-8 an unpaired
// surrogate becomes U+FFFD).
DWORD TextToNetworkName(LPCWSTR pszText, DOT11_SSID& ssid);
// A name longer than 32 bytes: ERROR_INVALID_PARAMETER; bytes that cannot be converted at all:
// ERROR_INSUFFICIENT_BUFFER. An empty name gives an empty text.
DWORD NetworkNameToText(const DOT11_SSID& ssid, WString& text);
// `nLength` counts the text's characters; zero characters at its end are not counted. On success the output
// holds the bytes and one zero byte, and *pcbPassphrase their count; it is 0 after any failure. Null text:
// ERROR_INVALID_PARAMETER; empty, not 8 to 63 bytes, or a character the code page lacks (in UTF-8 an unpaired
// surrogate): ERROR_BAD_FORMAT;
// output missing or too small: ERROR_MORE_DATA.
DWORD KeyToPassphrase(LPCWSTR pszKey, int nLength, BYTE* pPassphrase, DWORD cbPassphrase,
                      DWORD* pcbPassphrase);
