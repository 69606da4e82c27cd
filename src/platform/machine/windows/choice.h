// Whether the simulated machine was chosen on Windows, for the calls that go either to the system or to the
// simulated machine (the hosted-network and sharing calls). The choice itself is windows_machine.h's.
#pragma once

namespace pondwick::machine {

// True when PONDWICK_ENVIRONMENT is "sim"; any other value, or none, is this computer.
bool SimulatedMachineChosen();

} // namespace pondwick::machine
