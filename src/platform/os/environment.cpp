// Backend choice from the environment. Only portable code lives here.
#include "platform/os/environment.h"

#include <cstdlib>
#include <cstring>

namespace pondwick::os {

Environment CurrentEnvironment() {
    const char* choice = std::getenv("PONDWICK_ENVIRONMENT");
    return choice != nullptr && std::strcmp(choice, "native") == 0 ? Environment::Native
                                                                   : Environment::Simulated;
}

} // namespace pondwick::os
