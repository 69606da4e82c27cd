// Bounded formatting of UTF-16 text. Only portable code lives here.
#include "platform/os/strsafe.h"

#include <cstdarg>
#include <cstdint>
#include <string>

namespace {

// Appends to the output until it is full; remembers whether anything was dropped.
class BoundedWriter {
public:
    BoundedWriter(LPWSTR dest, std::size_t capacity) : m_dest(dest), m_capacity(capacity) {}

    void Put(WCHAR unit) {
        if (m_length < m_capacity) {
            m_dest[m_length++] = unit;
        } else {
            m_truncated = true;
        }
    }
    void Put(std::u16string_view text) {
        for (WCHAR unit : text) {
            Put(unit);
        }
    }
    void Finish() { m_dest[m_length] = u'\0'; }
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

void PutPadded(BoundedWriter& out, const Conversion& conversion, std::u16string_view sign,
               std::u16string_view body) {
    const int length = static_cast<int>(sign.size() + body.size());
    const int padding = conversion.width > length ? conversion.width - length : 0;
    if (conversion.leftAlign) {
        out.Put(sign);
        out.Put(body);
        out.Put(std::u16string(static_cast<std::size_t>(padding), u' '));
    } else if (conversion.zeroPad) {
        out.Put(sign);
        out.Put(std::u16string(static_cast<std::size_t>(padding), u'0'));
        out.Put(body);
    } else {
        out.Put(std::u16string(static_cast<std::size_t>(padding), u' '));
        out.Put(sign);
        out.Put(body);
    }
}

std::u16string Digits(std::uint64_t value, unsigned base, bool upper) {
    const char16_t* digits = upper ? u"0123456789ABCDEF" : u"0123456789abcdef";
    std::u16string text;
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
    BoundedWriter out(dest, destSize - 1);
    if (format == nullptr) {
        out.Finish();
        return STRSAFE_E_INVALID_PARAMETER;
    }

    va_list args;
    va_start(args, format);
    for (LPCWSTR p = format; *p != u'\0'; ++p) {
        if (*p != u'%') {
            out.Put(*p);
            continue;
        }
        LPCWSTR start = p++;
        Conversion conversion;
        for (;; ++p) {
            if (*p == u'-') {
                conversion.leftAlign = true;
            } else if (*p == u'0') {
                conversion.zeroPad = true;
            } else {
                break;
            }
        }
        while (*p >= u'0' && *p <= u'9') {
            conversion.width = conversion.width * 10 + (*p - u'0');
            ++p;
        }
        // Arguments are 32-bit and texts UTF-16 whatever the size prefix says.
        if (*p == u'l' || *p == u'w') {
            ++p;
        }
        switch (*p) {
        case u'd':
        case u'i': {
            const int value = va_arg(args, int);
            const std::int64_t wider = value;
            PutPadded(out, conversion, wider < 0 ? u"-" : u"",
                      Digits(static_cast<std::uint64_t>(wider < 0 ? -wider : wider), 10, false));
            break;
        }
        case u'u':
            PutPadded(out, conversion, u"", Digits(va_arg(args, unsigned int), 10, false));
            break;
        case u'x':
        case u'X':
            PutPadded(out, conversion, u"", Digits(va_arg(args, unsigned int), 16, *p == u'X'));
            break;
        case u's': {
            LPCWSTR text = va_arg(args, LPCWSTR);
            Conversion textConversion = conversion;
            textConversion.zeroPad = false;
            PutPadded(out, textConversion, u"", text != nullptr ? std::u16string_view(text) : u"(null)");
            break;
        }
        case u'c':
            PutPadded(out, conversion, u"", std::u16string(1, static_cast<WCHAR>(va_arg(args, int))));
            break;
        case u'%':
            out.Put(u'%');
            break;
        default:
            // Not a conversion we know: keep the text as written and read no argument.
            for (LPCWSTR q = start; q != p; ++q) {
                out.Put(*q);
            }
            if (*p == u'\0') {
                --p;
            } else {
                out.Put(*p);
            }
            break;
        }
    }
    va_end(args);
    out.Finish();
    return out.Truncated() ? STRSAFE_E_INSUFFICIENT_BUFFER : S_OK;
}
