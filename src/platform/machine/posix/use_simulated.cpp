// The command line's switch to the simulated machine. Only POSIX code lives here.
#include "platform/machine/use_simulated.h"

#include <cstdlib>

namespace pondwick::machine {

bool UseSimulatedMachine() {
    // Through the environment rather than a flag of this process: the console tools the window runs choose
    // their machine themselves and must reach the same one.
    return ::setenv("PONDWICK_ENVIRONMENT", "sim", 1) == 0;
}

} // namespace pondwick::machine
