// Backend choice from the environment on Windows: the computer's own by default.
#include "platform/os/environment.h"

#include <cstdlib>
#include <cstring>

namespace pondwick::os {

Environment CurrentEnvironment() {
    const char* choice = std::getenv("PONDWICK_ENVIRONMENT");
    return choice != nullptr && std::strcmp(choice, "sim") == 0 ? Environment::Simulated
                                                                : Environment::Native;
}

} // namespace pondwick::os
