// Which machine the program's backends talk to. Only portable code lives here.
#pragma once

namespace pondwick::os {

enum class Environment {
    Simulated, // the simulated machine network (the default)
    Native,    // this computer's own radio, sharing and accounts
};

// From PONDWICK_ENVIRONMENT: "native" chooses the computer's own; anything else, or nothing, the simulation.
Environment CurrentEnvironment();

} // namespace pondwick::os
