// Bounded formatting of UTF-16 text. Only portable code lives here.
#include "platform/os/strsafe.h"

#include <cstdarg>
#include <cstdint>
#include <string>

namespace {

// Appends to the output until it is full; remembers whether anything was dropped.
class BoundedWriter {
public:
    // The capacity excludes the terminator: StringCchPrintfW passes destSize - 1, so Finish can
    // always write at m_length.
    BoundedWriter(LPWSTR dest, std::size_t capacity) : m_dest(dest), m_capacity(capacity) {}

    // Once the output is full, each further unit is dropped and flagged, and the rest of the
    // format is still processed.
    void Put(WCHAR unit) {
        if (m_length < m_capacity) {
            m_dest[m_length++] = unit;
        } else {
            m_truncated = true;
        }
    }
    void Put(WStringView text) {
        for (WCHAR unit : text) {
            Put(unit);
        }
    }
    void Finish() { m_dest[m_length] = TEXT('\0'); }
    bool Truncated() const { return m_truncated; }

private:
    LPWSTR m_dest;
    std::size_t m_capacity; // room for text, the terminator excluded
    std::size_t m_length = 0;
    bool m_truncated = false;
};

struct Conversion {
    bool leftAlign = false;
    bool zeroPad = false;
    int width = 0;
};

// Padding is the width minus the sign and body, and left alignment wins over zero padding. With
// width 5 and -42, zeroPad gives "-0042", leftAlign gives "-42  ", and neither gives "  -42".
void PutPadded(BoundedWriter& out, const Conversion& conversion, WStringView sign, WStringView body) {
    const int length = static_cast<int>(sign.size() + body.size());
    const int padding = conversion.width > length ? conversion.width - length : 0;
    if (conversion.leftAlign) {
        out.Put(sign);
        out.Put(body);
        out.Put(WString(static_cast<std::size_t>(padding), TEXT(' ')));
    } else if (conversion.zeroPad) {
        out.Put(sign);
        out.Put(WString(static_cast<std::size_t>(padding), TEXT('0')));
        out.Put(body);
    } else {
        out.Put(WString(static_cast<std::size_t>(padding), TEXT(' ')));
        out.Put(sign);
        out.Put(body);
    }
}

// Each digit is inserted at the front, so the most significant digit ends up first. The do-while
// makes 0 give "0".
WString Digits(std::uint64_t value, unsigned base, bool upper) {
    const WCHAR* digits = upper ? TEXT("0123456789ABCDEF") : TEXT("0123456789abcdef");
    WString text;
    do {
        text.insert(text.begin(), digits[value % base]);
        value /= base;
    } while (value != 0);
    return text;
}

} // namespace

HRESULT StringCchPrintfW(LPWSTR dest, std::size_t destSize, LPCWSTR format, ...) {
    if (dest == nullptr || destSize == 0) {
        return STRSAFE_E_INVALID_PARAMETER;
    }
    // A valid destination is always terminated, even when the format is null or the text is
    // truncated.
    BoundedWriter out(dest, destSize - 1);
    if (format == nullptr) {
        out.Finish();
        return STRSAFE_E_INVALID_PARAMETER;
    }

    va_list args;
    va_start(args, format);
    for (LPCWSTR p = format; *p != TEXT('\0'); ++p) {
        if (*p != TEXT('%')) {
            out.Put(*p);
            continue;
        }
        LPCWSTR start = p++;
        Conversion conversion;
        // '-' and '0' may come in any order and repeat. In "%05d", '0' is taken as a flag and 5 as
        // the width.
        for (;; ++p) {
            if (*p == TEXT('-')) {
                conversion.leftAlign = true;
            } else if (*p == TEXT('0')) {
                conversion.zeroPad = true;
            } else {
                break;
            }
        }
        while (*p >= TEXT('0') && *p <= TEXT('9')) {
            conversion.width = conversion.width * 10 + (*p - TEXT('0'));
            ++p;
        }
        // Arguments are 32-bit and texts UTF-16 whatever the size prefix says.
        if (*p == TEXT('l') || *p == TEXT('w')) {
            ++p;
        }
        switch (*p) {
        case TEXT('d'):
        case TEXT('i'): {
            const int value = va_arg(args, int);
            // Widening to 64 bits lets INT_MIN be negated: -2147483648 becomes a sign "-" and the
            // body "2147483648".
            const std::int64_t wider = value;
            PutPadded(out, conversion, wider < 0 ? TEXT("-") : TEXT(""),
                      Digits(static_cast<std::uint64_t>(wider < 0 ? -wider : wider), 10, false));
            break;
        }
        case TEXT('u'):
            PutPadded(out, conversion, TEXT(""), Digits(va_arg(args, unsigned int), 10, false));
            break;
        case TEXT('x'):
        case TEXT('X'):
            PutPadded(out, conversion, TEXT(""), Digits(va_arg(args, unsigned int), 16, *p == TEXT('X')));
            break;
        case TEXT('s'): {
            LPCWSTR text = va_arg(args, LPCWSTR);
            Conversion textConversion = conversion;
            // Strings are padded with spaces even when the '0' flag is given.
            textConversion.zeroPad = false;
            // A null string pointer prints "(null)" and is not dereferenced.
            PutPadded(out, textConversion, TEXT(""), text != nullptr ? WStringView(text) : TEXT("(null)"));
            break;
        }
        case TEXT('c'):
            // Default argument promotion passes a character argument as int, so it is read as int
            // and narrowed back.
            PutPadded(out, conversion, TEXT(""), WString(1, static_cast<WCHAR>(va_arg(args, int))));
            break;
        case TEXT('%'):
            // Flags and width before it are parsed but not applied: "%5%" prints a single "%".
            out.Put(TEXT('%'));
            break;
        default:
            // Not a conversion we know: keep the text as written and read no argument.
            for (LPCWSTR q = start; q != p; ++q) {
                out.Put(*q);
            }
            // A conversion cut off by the end of the format, such as a trailing "%5", is copied as
            // written. Stepping back here lets the loop's ++p land on the terminator and stop.
            if (*p == TEXT('\0')) {
                --p;
            } else {
                out.Put(*p);
            }
            break;
        }
    }
    va_end(args);
    out.Finish();
    // Truncated output keeps what fit. With destSize 4, "%d" of 12345 leaves "123" and returns
    // STRSAFE_E_INSUFFICIENT_BUFFER.
    return out.Truncated() ? STRSAFE_E_INSUFFICIENT_BUFFER : S_OK;
}
