// Text into the ANSI code page, as the wireless service takes names and keys, with only the flags that code
// page allows.
#pragma once

#include "platform/win/types.h"

// What becomes of a character the code page cannot represent.
enum class UnmappableText {
    Substitute, // the code page's default character; in UTF-8 (an unpaired surrogate) U+FFFD
    Refuse,     // the conversion fails with ERROR_NO_UNICODE_TRANSLATION
};

// WideCharToMultiByte into `codePage`, the ANSI code page as GetACP() gives it, never with best-fit
// look-alikes. Arguments and result as that call's: the number of bytes written or, with a size of 0,
// needed; 0 on failure with the last error set.
int WideToAnsi(UINT codePage, LPCWSTR text, int length, LPSTR bytes, int size, UnmappableText unmappable);
