// Dialog data exchange that needs no toolkit: the integer exchange and its "Enter an integer." check.
#include "platform/ui/data_exchange.h"

#include "platform/ui/message_box.h"
#include "platform/ui/wnd.h"

#include <charconv>
#include <limits>
#include <string>

namespace {

// Only space, tab, CR and LF count as blanks; any other whitespace is treated as a non-digit and
// fails the parse.
bool IsBlank(WCHAR c) {
    return c == TEXT(' ') || c == TEXT('\t') || c == TEXT('\r') || c == TEXT('\n');
}

// A decimal integer with optional sign and surrounding blanks, within int's range.
bool ParseInteger(const CString& text, int& value) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    std::string digits;
    for (std::size_t i = begin; i < end; ++i) {
        const WCHAR c = text[i];
        // A sign is accepted only as the first character after the leading blanks; a sign anywhere
        // later, or a second sign, fails.
        const bool sign = i == begin && (c == TEXT('-') || c == TEXT('+'));
        if (!sign && (c < TEXT('0') || c > TEXT('9'))) {
            return false;
        }
        // "+" is dropped because from_chars rejects a leading plus, while "-" is kept for it to
        // read.
        if (c != TEXT('+')) {
            digits += static_cast<char>(c);
        }
    }
    int parsed = 0;
    const auto [ptr, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    // Blank text or a lone "+" leaves no digits and fails, a lone "-" fails inside from_chars, and
    // "2147483648" fails as out of range. For example, " -42 " is trimmed to "-42" and parses as
    // -42.
    if (error != std::errc() || ptr != digits.data() + digits.size() || digits.empty()) {
        return false;
    }
    value = parsed;
    return true;
}

} // namespace

void DDX_Text(CDataExchange* dx, int id, int& value) {
    // Once a pass has failed, every later exchange in it is skipped.
    if (dx == nullptr || dx->Failed() || dx->m_pDlgWnd == nullptr) {
        return;
    }
    CWnd* item = dx->m_pDlgWnd->GetDlgItem(id);
    if (item == nullptr) {
        return;
    }
    if (!dx->m_bSaveAndValidate) {
        const std::string decimal = std::to_string(value);
        // The ASCII digits are widened one by one into the CString.
        item->SetWindowText(CString(decimal.begin(), decimal.end()));
        return;
    }
    CString text;
    item->GetWindowText(text);
    int parsed = 0;
    // On failure `value` keeps its old contents.
    if (!ParseInteger(text, parsed)) {
        AfxMessageBox(kEnterAnInteger, MB_ICONEXCLAMATION);
        item->SetFocus();
        dx->Fail();
        return;
    }
    value = parsed;
}
