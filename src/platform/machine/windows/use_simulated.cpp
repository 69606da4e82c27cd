// The command line's switch to the simulated machine. Only Windows code lives here.
#include "platform/machine/use_simulated.h"

#include <cstdlib>

namespace pondwick::machine {

bool UseSimulatedMachine() {
    // The run time's copy of the environment is the one the choice reads (getenv), and _putenv_s changes the
    // process's own as well, which the programs it starts inherit.
    return ::_putenv_s("PONDWICK_ENVIRONMENT", "sim") == 0;
}

} // namespace pondwick::machine
