#include "wlan/AnsiText.h"

#include "platform/os/codepage.h"
#include "platform/os/handle.h"
#include "platform/win/errors.h"

int WideToAnsi(UINT codePage, LPCWSTR text, int length, LPSTR bytes, int size, UnmappableText unmappable) {
    if (codePage == CP_UTF8) {
        // UTF-8 (Windows' "use Unicode UTF-8" setting) takes no flag but WC_ERR_INVALID_CHARS and neither
        // default-character argument: the call fails outright otherwise. It has no look-alikes to avoid, and
        // the one thing it cannot encode, an unpaired surrogate, that flag refuses.
        const DWORD flags = unmappable == UnmappableText::Refuse ? WC_ERR_INVALID_CHARS : 0;
        return WideCharToMultiByte(CP_UTF8, flags, text, length, bytes, size, nullptr, nullptr);
    }
    BOOL usedDefault = FALSE;
    const int count = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text, length, bytes, size, nullptr,
                                          unmappable == UnmappableText::Refuse ? &usedDefault : nullptr);
    if (count != 0 && usedDefault) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    return count;
}
