// Code-page conversions for UTF-8 and Windows-1252. Only portable code lives here.
#include "platform/os/codepage.h"

#include "platform/machine/machine.h"
#include "platform/os/handle.h"
#include "platform/win/errors.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Takes the place of each unpaired UTF-16 surrogate and of each byte that starts no valid UTF-8
// sequence in the lenient paths.
constexpr char32_t kReplacement = 0xFFFD;

// Bytes 0x80 to 0x9F of Windows-1252; 0 marks the five bytes the code page leaves undefined.
constexpr WCHAR k1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Only these two pages are accepted. Every other page, after CP_ACP is resolved, fails with
// ERROR_INVALID_PARAMETER.
bool IsSupported(UINT codePage) {
    return codePage == CP_UTF8 || codePage == CP_WINDOWS_1252;
}

// GetACP only ever returns one of the two supported pages, so CP_ACP always passes IsSupported.
UINT Resolve(UINT codePage) {
    return codePage == CP_ACP ? GetACP() : codePage;
}

// One decoded UTF-16 unit sequence: a scalar value, or -1 for an unpaired surrogate.
struct WideReader {
    const WCHAR* p;
    const WCHAR* end;
    bool Done() const { return p == end; }
    // Callers must check Done() first. A high surrogate followed by a low one combines: 0xD83D
    // 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high surrogate at the end or before
    // a non-low unit, or a lone low one, consumes one unit and gives -1.
    long Next() {
        const WCHAR c = *p++;
        if (c >= 0xD800 && c <= 0xDBFF && p != end && *p >= 0xDC00 && *p <= 0xDFFF) {
            const WCHAR low = *p++;
            return 0x10000 + ((static_cast<long>(c) - 0xD800) << 10) + (low - 0xDC00);
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            return -1;
        }
        return c;
    }
};

// The value picks the length: below 0x80 one byte, below 0x800 two, below 0x10000 three, otherwise
// four. For example, U+00E9 becomes C3 A9. Callers pass only values up to 0x10FFFF.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Values above 0xFFFF become a pair: 0x1F600 minus 0x10000 is 0xF600, which gives 0xD800 + 0x3D
// and 0xDC00 + 0x200.
void AppendUtf16(WString& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<WCHAR>(c);
    } else {
        c -= 0x10000;
        out += static_cast<WCHAR>(0xD800 + (c >> 10));
        out += static_cast<WCHAR>(0xDC00 + (c & 0x3FF));
    }
}

// Decodes one UTF-8 sequence strictly (no overlong forms, no surrogates, nothing above U+10FFFF).
// Returns false and consumes one byte when the sequence is invalid.
bool DecodeUtf8(const unsigned char*& p, const unsigned char* end, char32_t& out) {
    const unsigned char b = *p;
    int extra;
    char32_t c;
    char32_t minimum;
    if (b < 0x80) {
        out = b;
        ++p;
        return true;
    } else if ((b & 0xE0) == 0xC0) {
        extra = 1;
        c = b & 0x1F;
        minimum = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2;
        c = b & 0x0F;
        minimum = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3;
        c = b & 0x07;
        minimum = 0x10000;
    } else {
        // A continuation byte (0x80 to 0xBF) or a byte from 0xF8 up cannot start a sequence.
        ++p;
        return false;
    }
    // The lead needs `extra` more bytes before `end`. A truncated sequence fails on its lead
    // alone, so E2 82 at the end becomes two replacement characters, one per byte.
    if (end - p <= extra) {
        ++p;
        return false;
    }
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            ++p;
            return false;
        }
        c = c << 6 | (p[i] & 0x3F);
    }
    // The minimum rejects overlong forms. For example, C0 80 decodes to 0, which is below 0x80,
    // and fails.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++p;
        return false;
    }
    p += extra + 1;
    out = c;
    return true;
}

// Counts are in units of `unitSize` bytes. An outSize of 0 is a size query: nothing is written and
// the needed count is returned. A buffer that is too small receives nothing, with no partial
// output.
int Deliver(const void* data, int count, int unitSize, void* out, int outSize) {
    if (outSize == 0) {
        return count;
    }
    if (count > outSize) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(out, data, static_cast<std::size_t>(count) * static_cast<std::size_t>(unitSize));
    return count;
}

} // namespace

UINT GetACP() {
    // The environment is read on every call, so it overrides the machine at any time. "1252"
    // selects Windows-1252, and any other value, even an empty one, selects UTF-8.
    if (const char* setting = std::getenv("PONDWICK_ACP"); setting != nullptr) {
        return std::strcmp(setting, "1252") == 0 ? CP_WINDOWS_1252 : CP_UTF8;
    }
    // A machine's code page is chosen at its start, so a running program keeps the one it started with.
    static const UINT machineCodePage =
        pondwick::machine::CurrentMachine().AnsiCodePage() == CP_WINDOWS_1252 ? CP_WINDOWS_1252 : CP_UTF8;
    // The machine is asked only at the first call without the setting. Any page other than 1252
    // that it reports counts as UTF-8.
    return machineCodePage;
}

namespace {

int ConvertToBytes(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR bytes, int byteSize,
                   LPCSTR defaultChar, BOOL* usedDefaultChar) {
    codePage = Resolve(codePage);
    if (!IsSupported(codePage)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const bool utf8 = codePage == CP_UTF8;
    // Each page allows one flag: UTF-8 allows WC_ERR_INVALID_CHARS, and Windows-1252 allows
    // WC_NO_BEST_FIT_CHARS, which changes nothing because no best-fit mapping is ever done.
    if ((flags & ~(utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS)) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    // A length of 0 or below -1 fails. UTF-8 takes no default character because every valid value
    // has an encoding.
    if (wide == nullptr || wideLength == 0 || wideLength < -1 || byteSize < 0 ||
        (byteSize > 0 && bytes == nullptr) ||
        (utf8 && (defaultChar != nullptr || usedDefaultChar != nullptr))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // -1 means the string is null-terminated, and the terminator is converted and counted. For
    // example, L"A" with -1 gives "A\0" and returns 2.
    const std::size_t length =
        wideLength == -1 ? std::char_traits<WCHAR>::length(wide) + 1 : static_cast<std::size_t>(wideLength);
    const char substitute = defaultChar != nullptr ? *defaultChar : '?';
    bool usedDefault = false;
    std::string out;
    WideReader reader{wide, wide + length};
    while (!reader.Done()) {
        const long c = reader.Next();
        if (utf8) {
            // Strict mode fails on the first unpaired surrogate. Otherwise the surrogate becomes
            // U+FFFD, three bytes.
            if (c < 0 && (flags & WC_ERR_INVALID_CHARS) != 0) {
                SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                return 0;
            }
            AppendUtf8(out, c < 0 ? kReplacement : static_cast<char32_t>(c));
            continue;
        }
        // Windows-1252: no best-fit look-alikes, ever; what the table lacks becomes the default character.
        if ((c >= 0 && c < 0x80) || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        bool found = false;
        // Only non-zero entries can match, so undefined positions never produce a byte. `c > 0`
        // keeps an unpaired surrogate out of the search, so it becomes the default character. A
        // surrogate pair is one value above 0xFFFF and yields a single default character.
        for (int i = 0; i < 32 && c > 0; ++i) {
            if (k1252High[i] != 0 && k1252High[i] == c) {
                out += static_cast<char>(0x80 + i);
                found = true;
                break;
            }
        }
        if (!found) {
            out += substitute;
            usedDefault = true;
        }
    }
    // This is reported even when the output then does not fit the buffer.
    if (usedDefaultChar != nullptr) {
        *usedDefaultChar = usedDefault ? TRUE : FALSE;
    }
    return Deliver(out.data(), static_cast<int>(out.size()), 1, bytes, byteSize);
}

int ConvertToWide(UINT codePage, DWORD flags, LPCSTR bytes, int byteLength, LPWSTR wide, int wideSize) {
    codePage = Resolve(codePage);
    if (!IsSupported(codePage)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Both pages accept only MB_ERR_INVALID_CHARS.
    if ((flags & ~MB_ERR_INVALID_CHARS) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    if (bytes == nullptr || byteLength == 0 || byteLength < -1 || wideSize < 0 ||
        (wideSize > 0 && wide == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
    // As in ConvertToBytes, -1 includes the terminator in the count and in the output.
    const std::size_t length =
        byteLength == -1 ? std::strlen(bytes) + 1 : static_cast<std::size_t>(byteLength);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* end = p + length;
    WString out;
    while (p != end) {
        char32_t c;
        if (codePage == CP_UTF8) {
            // DecodeUtf8 consumes one byte on failure, so in lenient mode each rejected byte
            // yields one U+FFFD.
            if (!DecodeUtf8(p, end, c)) {
                if (strict) {
                    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                    return 0;
                }
                c = kReplacement;
            }
        } else {
            const unsigned char b = *p++;
            c = b;
            // Only 0x80 to 0x9F are looked up. Every other byte is its own code point.
            if (b >= 0x80 && b <= 0x9F) {
                c = k1252High[b - 0x80];
                if (c == 0) {
                    if (strict) {
                        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                        return 0;
                    }
                    c = b; // the undefined bytes map to the control characters of the same value
                }
            }
        }
        AppendUtf16(out, c);
    }
    // Counted in UTF-16 units, so a four-byte UTF-8 sequence counts as two.
    return Deliver(out.data(), static_cast<int>(out.size()), 2, wide, wideSize);
}

std::mutex g_hookMutex;
// Mirrors whether g_hook is set, so Observe can skip the mutex when there is no hook.
std::atomic<bool> g_hasHook{false};
pondwick::os::ConversionHook g_hook; // guarded by g_hookMutex

int Observe(pondwick::os::ConversionCall call, int result) {
    if (!g_hasHook.load()) {
        return result;
    }
    std::lock_guard lock(g_hookMutex);
    // Checked again under the lock because the hook may have been cleared since the atomic was
    // read.
    if (!g_hook) {
        return result;
    }
    // The last error is read before the hook and set from `error` after it. The caller sees that
    // value, and the hook's return replaces the result. The hook runs with g_hookMutex held, so it
    // must not convert text or set the hook.
    DWORD error = GetLastError();
    const int replaced = g_hook(call, result, error);
    SetLastError(error);
    return replaced;
}

} // namespace

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR bytes, int byteSize,
                        LPCSTR defaultChar, BOOL* usedDefaultChar) {
    // The conversion finishes, last error included, before the hook sees its result.
    return Observe(
        pondwick::os::ConversionCall::WideCharToMultiByte,
        ConvertToBytes(codePage, flags, wide, wideLength, bytes, byteSize, defaultChar, usedDefaultChar));
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR bytes, int byteLength, LPWSTR wide, int wideSize) {
    return Observe(pondwick::os::ConversionCall::MultiByteToWideChar,
                   ConvertToWide(codePage, flags, bytes, byteLength, wide, wideSize));
}

namespace pondwick::os {

void SetConversionHookForTesting(ConversionHook hook) {
    std::lock_guard lock(g_hookMutex);
    g_hook = std::move(hook);
    // Stored while the lock is held, so the flag and the hook agree once the lock is released. An
    // empty hook restores the lock-free path.
    g_hasHook.store(static_cast<bool>(g_hook));
}

// Always lenient: it sets no last error and adds no terminator, and each invalid byte becomes
// U+FFFD. Empty input gives empty output, whereas MultiByteToWideChar fails on length 0.
WString Utf8ToUtf16(std::string_view text) {
    WString out;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p != end) {
        char32_t c;
        if (!DecodeUtf8(p, end, c)) {
            c = kReplacement;
        }
        AppendUtf16(out, c);
    }
    return out;
}

// Lenient like Utf8ToUtf16: unpaired surrogates become U+FFFD, and empty input gives empty output.
std::string Utf16ToUtf8(WStringView text) {
    std::string out;
    WideReader reader{text.data(), text.data() + text.size()};
    while (!reader.Done()) {
        const long c = reader.Next();
        AppendUtf8(out, c < 0 ? kReplacement : static_cast<char32_t>(c));
    }
    return out;
}

} // namespace pondwick::os
