// Debug output: the program's quiet diagnostic channel. Only portable code lives here.
#pragma once

#include "platform/win/types.h"

#include <functional>
#include <string_view>

#ifndef _WIN32
// Each call is written whole to standard error as one line (its own trailing line break, if any, replaced by
// one) when the environment variable PONDWICK_DEBUG is set, and handed unchanged to the capture installed
// below; otherwise it goes nowhere. Safe from any thread.
void OutputDebugStringA(LPCSTR text);
void OutputDebugStringW(LPCWSTR text);

namespace pondwick::os {

// For tests: receives every debug text (UTF-8) until replaced; an empty function removes it.
void SetDebugOutputCapture(std::function<void(std::string_view)> capture);

} // namespace pondwick::os
#endif
