// The failing half of the property check, shared by libFuzzer builds and our driver.
#include "FuzzCheck.h"

#include <cstdio>
#include <cstdlib>

namespace pondwick::fuzz {

void FailCheck(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

} // namespace pondwick::fuzz
