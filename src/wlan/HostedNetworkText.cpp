/*
 * Converts between wide text and the ANSI-code-page bytes the wireless service takes, for the
 * network name in both directions and for the passphrase one way. The two conversions towards the
 * service size their output first and check the byte count against the service's limits. The
 * passphrase is converted twice: once with substitution to learn its size, then again refusing any
 * unmappable character. Every function reports a Win32 code and touches its output only on
 * success, except the passphrase count, which is zeroed first.
 */
#include "wlan/HostedNetworkText.h"

#include "platform/os/codepage.h"
#include "platform/os/handle.h"
#include "platform/win/errors.h"
#include "wlan/AnsiText.h"

#include <cstring>

namespace {

// A failed platform call whose last error is unset must still read as a failure.
DWORD LastErrorOr(DWORD fallback) {
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : fallback;
}

} // namespace

DWORD TextToNetworkName(LPCWSTR pszText, DOT11_SSID& ssid) {
    if (pszText == nullptr || pszText[0] == TEXT('\0')) {
        return ERROR_INVALID_PARAMETER;
    }
    // 32 name bytes plus the terminator that a length of -1 makes the conversion write; "Home"
    // gives count 5 and a name length of 4.
    char bytes[33];
    SetLastError(ERROR_SUCCESS);
    const int count = WideToAnsi(GetACP(), pszText, -1, bytes, sizeof bytes, UnmappableText::Substitute);
    if (count == 0) {
        const DWORD error = GetLastError();
        // A name too long for the 33 bytes fails with ERROR_INSUFFICIENT_BUFFER, which is reported
        // as a length error rather than a buffer error.
        return error == ERROR_INSUFFICIENT_BUFFER ? ERROR_BAD_LENGTH : LastErrorOr(ERROR_INVALID_DATA);
    }
    // Only the terminator came out, so the name would be empty.
    if (count == 1) {
        return ERROR_BAD_LENGTH;
    }
    ssid.uSSIDLength = static_cast<ULONG>(count - 1);
    std::memcpy(ssid.ucSSID, bytes, ssid.uSSIDLength);
    return ERROR_SUCCESS;
}

DWORD NetworkNameToText(const DOT11_SSID& ssid, WString& text) {
    if (ssid.uSSIDLength > sizeof ssid.ucSSID) {
        return ERROR_INVALID_PARAMETER;
    }
    if (ssid.uSSIDLength == 0) {
        text.clear();
        return ERROR_SUCCESS;
    }
    // 255 characters leave room for any 32-byte name, since each byte yields at most one
    // character.
    WCHAR buffer[256];
    const int count = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(ssid.ucSSID),
                                          static_cast<int>(ssid.uSSIDLength), buffer, 255);
    if (count == 0) {
        return ERROR_INSUFFICIENT_BUFFER;
    }
    text.assign(buffer, static_cast<std::size_t>(count));
    return ERROR_SUCCESS;
}

DWORD KeyToPassphrase(LPCWSTR pszKey, int nLength, BYTE* pPassphrase, DWORD cbPassphrase,
                      DWORD* pcbPassphrase) {
    if (pcbPassphrase != nullptr) {
        *pcbPassphrase = 0;
    }
    if (pszKey == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    // Trailing zero characters are dropped, so a 12-character buffer ending in two zeros counts as
    // 10.
    while (nLength > 0 && pszKey[nLength - 1] == TEXT('\0')) {
        --nLength;
    }
    if (nLength <= 0) {
        return ERROR_BAD_FORMAT;
    }
    const UINT codePage = GetACP();
    SetLastError(ERROR_SUCCESS);
    const int sized = WideToAnsi(codePage, pszKey, nLength, nullptr, 0, UnmappableText::Substitute);
    if (sized == 0) {
        return LastErrorOr(ERROR_INVALID_DATA);
    }
    // Allocated from the service's allocator so the key bytes can be wiped in place before they
    // are freed below.
    auto* temporary = static_cast<LPSTR>(WlanAllocateMemory(static_cast<DWORD>(sized)));
    if (temporary == nullptr) {
        return LastErrorOr(ERROR_NOT_ENOUGH_MEMORY);
    }
    std::memset(temporary, 0, static_cast<std::size_t>(sized));
    DWORD error = ERROR_SUCCESS;
    // The sizing above let an unrepresentable character through as a substitute; this conversion refuses it.
    const int converted = WideToAnsi(codePage, pszKey, nLength, temporary, sized, UnmappableText::Refuse);
    if (converted == 0) {
        error = GetLastError() == ERROR_NO_UNICODE_TRANSLATION ? ERROR_BAD_FORMAT
                                                               : LastErrorOr(ERROR_INVALID_DATA);
    } else if (converted != sized) {
        error = ERROR_INTERNAL_ERROR;
    } else if (converted < 8 || converted > 63) {
        error = ERROR_BAD_FORMAT;
    } else if (pPassphrase == nullptr || cbPassphrase < static_cast<DWORD>(converted) + 1) {
        error = ERROR_MORE_DATA;
    } else {
        std::memcpy(pPassphrase, temporary, static_cast<std::size_t>(converted));
        pPassphrase[converted] = 0;
        if (pcbPassphrase != nullptr) {
            *pcbPassphrase = static_cast<DWORD>(converted) + 1;
        }
    }
    // The temporary holds the key: clear it before it goes back.
    std::memset(temporary, 0, static_cast<std::size_t>(sized));
    WlanFreeMemory(temporary);
    return error;
}
