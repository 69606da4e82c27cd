// Code-page conversions meet bytes from tools, files and the radio (network names are raw bytes). Both
// directions, in both code pages: measuring gives what converting writes, a buffer one short is refused, a
// strict conversion that succeeds comes back unchanged, and UTF-8 agrees with the plain helpers.
#include "FuzzCheck.h"
#include "platform/os/codepage.h"
#include "platform/os/handle.h"
#include "platform/win/errors.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool HasUnpairedSurrogate(WStringView text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const WCHAR c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

void CheckBytesToWide(UINT codePage, UINT actual, std::string_view bytes) {
    for (const DWORD flags : {DWORD{0}, MB_ERR_INVALID_CHARS}) {
        const bool strict = flags != 0;
        const int length = static_cast<int>(bytes.size());
        const int needed = MultiByteToWideChar(codePage, flags, bytes.data(), length, nullptr, 0);
        if (needed == 0) {
            FUZZ_CHECK(strict);
            FUZZ_CHECK(GetLastError() == ERROR_NO_UNICODE_TRANSLATION);
            continue;
        }
        WString wide(static_cast<std::size_t>(needed), TEXT('\0'));
        FUZZ_CHECK(MultiByteToWideChar(codePage, flags, bytes.data(), length, wide.data(), needed) == needed);
        if (needed > 1) {
            WString shortBuffer(static_cast<std::size_t>(needed - 1), TEXT('\0'));
            FUZZ_CHECK(MultiByteToWideChar(codePage, flags, bytes.data(), length, shortBuffer.data(),
                                           needed - 1) == 0);
            FUZZ_CHECK(GetLastError() == ERROR_INSUFFICIENT_BUFFER);
        }
        FUZZ_CHECK(!HasUnpairedSurrogate(wide));
        if (actual == CP_UTF8 && !strict) {
            FUZZ_CHECK(wide == pondwick::os::Utf8ToUtf16(bytes));
        }
        if (!strict) {
            continue;
        }
        // Valid text: the way back gives the same bytes, with nothing replaced (UTF-8 cannot be asked, and
        // refuses what it cannot encode under WC_ERR_INVALID_CHARS instead).
        BOOL usedDefault = FALSE;
        BOOL* const askUsed = actual == CP_UTF8 ? nullptr : &usedDefault;
        const DWORD backFlags = actual == CP_UTF8 ? WC_ERR_INVALID_CHARS : 0;
        const int back =
            WideCharToMultiByte(codePage, backFlags, wide.data(), needed, nullptr, 0, nullptr, askUsed);
        FUZZ_CHECK(back == length);
        std::string again(static_cast<std::size_t>(back), '\0');
        FUZZ_CHECK(WideCharToMultiByte(codePage, backFlags, wide.data(), needed, again.data(), back, nullptr,
                                       askUsed) == back);
        FUZZ_CHECK(!usedDefault);
        FUZZ_CHECK(again == bytes);
        if (actual == CP_UTF8) {
            FUZZ_CHECK(pondwick::os::Utf16ToUtf8(wide) == bytes);
        }
    }

    // A length of -1 converts up to and including the terminator, and only that far.
    const std::string terminated(bytes.substr(0, bytes.find('\0')));
    const int withTerminator = MultiByteToWideChar(codePage, 0, terminated.c_str(),
                                                   static_cast<int>(terminated.size()) + 1, nullptr, 0);
    FUZZ_CHECK(MultiByteToWideChar(codePage, 0, terminated.c_str(), -1, nullptr, 0) == withTerminator);
}

// UTF-8 takes no default character and no flag but WC_ERR_INVALID_CHARS; only an unpaired surrogate has no
// UTF-8 form, and it becomes U+FFFD or, under that flag, fails the call.
void CheckWideToUtf8(UINT codePage, WStringView wide) {
    const int length = static_cast<int>(wide.size());
    BOOL usedDefault = FALSE;
    FUZZ_CHECK(WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, &usedDefault) == 0);
    FUZZ_CHECK(GetLastError() == ERROR_INVALID_PARAMETER);
    FUZZ_CHECK(WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), length, nullptr, 0, nullptr,
                                   nullptr) == 0);
    FUZZ_CHECK(GetLastError() == ERROR_INVALID_FLAGS);

    const int needed = WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    FUZZ_CHECK(needed > 0);
    std::string bytes(static_cast<std::size_t>(needed), '\0');
    FUZZ_CHECK(WideCharToMultiByte(codePage, 0, wide.data(), length, bytes.data(), needed, nullptr,
                                   nullptr) == needed);
    FUZZ_CHECK(bytes == pondwick::os::Utf16ToUtf8(wide));
    if (needed > 1) {
        std::string shortBuffer(static_cast<std::size_t>(needed - 1), '\0');
        FUZZ_CHECK(WideCharToMultiByte(codePage, 0, wide.data(), length, shortBuffer.data(), needed - 1,
                                       nullptr, nullptr) == 0);
        FUZZ_CHECK(GetLastError() == ERROR_INSUFFICIENT_BUFFER);
    }
    const int strict = WideCharToMultiByte(codePage, WC_ERR_INVALID_CHARS, wide.data(), length, nullptr, 0,
                                           nullptr, nullptr);
    if (HasUnpairedSurrogate(wide)) {
        FUZZ_CHECK(strict == 0);
        FUZZ_CHECK(GetLastError() == ERROR_NO_UNICODE_TRANSLATION);
        return;
    }
    FUZZ_CHECK(strict == needed);
    // Nothing was replaced, so the text comes back whole.
    WString again(static_cast<std::size_t>(length), TEXT('\0'));
    FUZZ_CHECK(MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), needed, again.data(),
                                   length) == length);
    FUZZ_CHECK(again == wide);
}

void CheckWideTo1252(UINT codePage, WStringView wide) {
    const int length = static_cast<int>(wide.size());
    FUZZ_CHECK(WideCharToMultiByte(codePage, WC_ERR_INVALID_CHARS, wide.data(), length, nullptr, 0, nullptr,
                                   nullptr) == 0);
    FUZZ_CHECK(GetLastError() == ERROR_INVALID_FLAGS);
    for (const DWORD flags : {DWORD{0}, WC_NO_BEST_FIT_CHARS}) {
        BOOL measuredDefault = FALSE;
        const int needed =
            WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0, nullptr, &measuredDefault);
        FUZZ_CHECK(needed > 0);
        std::string bytes(static_cast<std::size_t>(needed), '\0');
        BOOL usedDefault = FALSE;
        FUZZ_CHECK(WideCharToMultiByte(codePage, flags, wide.data(), length, bytes.data(), needed, nullptr,
                                       &usedDefault) == needed);
        FUZZ_CHECK(usedDefault == measuredDefault);
        if (needed > 1) {
            std::string shortBuffer(static_cast<std::size_t>(needed - 1), '\0');
            FUZZ_CHECK(WideCharToMultiByte(codePage, flags, wide.data(), length, shortBuffer.data(),
                                           needed - 1, nullptr, nullptr) == 0);
            FUZZ_CHECK(GetLastError() == ERROR_INSUFFICIENT_BUFFER);
        }
        if (usedDefault) {
            // The caller's own default character stands in, and is said to.
            const char hash = '#';
            BOOL customDefault = FALSE;
            std::string custom(static_cast<std::size_t>(needed), '\0');
            FUZZ_CHECK(WideCharToMultiByte(codePage, flags, wide.data(), length, custom.data(), needed, &hash,
                                           &customDefault) == needed);
            FUZZ_CHECK(customDefault);
            continue;
        }
        // Nothing was replaced, so the text comes back whole.
        const int back =
            MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), needed, nullptr, 0);
        FUZZ_CHECK(back == length);
        WString again(static_cast<std::size_t>(back), TEXT('\0'));
        FUZZ_CHECK(MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), needed, again.data(),
                                       back) == back);
        FUZZ_CHECK(again == wide);
    }
}

} // namespace

// The first byte chooses the code page (bit 0: 1252 or UTF-8) and whether to name it or reach it as the
// ANSI code page (bit 1). The rest is read once as bytes and once as UTF-16 units, little-endian.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const UINT actual = (data[0] & 1) != 0 ? CP_WINDOWS_1252 : CP_UTF8;
    UINT codePage = actual;
    if ((data[0] & 2) != 0) {
        ::setenv("PONDWICK_ACP", actual == CP_WINDOWS_1252 ? "1252" : "65001", 1);
        FUZZ_CHECK(GetACP() == actual);
        codePage = CP_ACP;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    CheckBytesToWide(codePage, actual, bytes);

    WString wide;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        wide.push_back(static_cast<WCHAR>(static_cast<unsigned char>(bytes[i]) |
                                          static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    if (!wide.empty()) {
        if (actual == CP_UTF8) {
            CheckWideToUtf8(codePage, wide);
        } else {
            CheckWideTo1252(codePage, wide);
        }
    }
    return 0;
}
