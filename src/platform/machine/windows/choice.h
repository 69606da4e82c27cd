// The one choice of machine on Windows: this computer's own system calls (the default), or the simulated
// machine hosted inside the program, for tests and for a computer without a hosted-network driver
// (PONDWICK_ENVIRONMENT=sim). The system's own calls need no machine object: the calls go to the system.
#pragma once

namespace pondwick::machine {

// True when PONDWICK_ENVIRONMENT is "sim"; any other value, or none, is this computer.
bool SimulatedMachineChosen();

} // namespace pondwick::machine
