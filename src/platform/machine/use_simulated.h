// The switch to the simulated machine that a person gives on the command line. Only portable declarations
// live here.
#pragma once

namespace pondwick::machine {

// Makes this process, and every program it starts afterwards (the console tools, the simulated service), run
// on the simulated machine whatever the environment, the config file or the build would choose: it sets
// PONDWICK_ENVIRONMENT to "sim", which each of them reads first. Has no effect on a machine already in use,
// so it is called before the window starts. Returns false when the environment cannot be changed.
bool UseSimulatedMachine();

} // namespace pondwick::machine
