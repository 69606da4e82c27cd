// The choice of machine on Windows, read from the environment on each call so that a test can set it.
#include "platform/machine/windows/choice.h"

#include <cstdlib>
#include <cstring>

namespace pondwick::machine {

bool SimulatedMachineChosen() {
    const char* choice = std::getenv("PONDWICK_ENVIRONMENT");
    return choice != nullptr && std::strcmp(choice, "sim") == 0;
}

} // namespace pondwick::machine
