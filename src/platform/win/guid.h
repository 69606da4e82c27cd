// GUID with byte-exact comparison and its usual text form. Only portable code lives here.
#pragma once

#include "platform/win/types.h"

#include <optional>
#include <string>

#ifdef _WIN32
#include <cguid.h>
#else
struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
static_assert(sizeof(GUID) == 16);

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const GUID&;
using REFCLSID = const GUID&;

inline constexpr GUID GUID_NULL{};

bool IsEqualGUID(REFGUID a, REFGUID b);
inline bool operator==(REFGUID a, REFGUID b) {
    return IsEqualGUID(a, b);
}

#endif
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hexadecimal.
std::string GuidToString(REFGUID guid);
// Accepts the form above, with or without braces, in either case; nothing else.
std::optional<GUID> GuidFromString(const std::string& text);
