/*
 * Writes each message as one prefixed line on stderr; vsnprintf cuts anything past 1023
 * characters.
 */
#include "hostd/Log.h"

#include <cstdarg>
#include <cstdio>

namespace pondwick::hostd {

void Log(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "pondwick-hostd: %s\n", line);
}

} // namespace pondwick::hostd
