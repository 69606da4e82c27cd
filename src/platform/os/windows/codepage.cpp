// UTF-8 and UTF-16 on Windows, through the platform's own conversions.
#include "platform/os/codepage.h"

#include <climits>

namespace pondwick::os {

WString Utf8ToUtf16(std::string_view text) {
    // Empty text and text longer than the int length the platform call takes both give an empty
    // result, the same as a failed conversion.
    if (text.empty() || text.size() > INT_MAX) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    // This first call has no output buffer, so it only measures the UTF-16 units needed; 0 means
    // the conversion failed.
    const int needed = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (needed <= 0) {
        return {};
    }
    // Because explicit lengths are passed, no terminator is counted or written, so the string
    // sized to exactly the measured count needs no trimming.
    WString result(static_cast<std::size_t>(needed), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, result.data(), needed);
    return result;
}

std::string Utf16ToUtf8(WStringView text) {
    if (text.empty() || text.size() > INT_MAX) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    // The same measure-then-convert pass as above, counted in UTF-8 bytes.
    const int needed = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) {
        return {};
    }
    std::string result(static_cast<std::size_t>(needed), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, result.data(), needed, nullptr, nullptr);
    return result;
}

} // namespace pondwick::os
