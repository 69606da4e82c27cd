// A private simulated machine for one benchmark run: its own folder (PONDWICK_SIM_DIR), none of the machine's
// own settings, the build's console tools first on the search path, the real service process started in it,
// and a control connection to it. The service is shut down and the folder removed at the end.
#pragma once

#include "sim/wlan/SimClient.h"
#include "support/TestEnvironment.h"

#include <string>

namespace pondwick::bench {

class SimMachine {
public:
    SimMachine();
    ~SimMachine();
    SimMachine(const SimMachine&) = delete;
    SimMachine& operator=(const SimMachine&) = delete;

    bool Ready() const { return m_ready; }
    // One request on the control connection; returns the reply ("" when none came). Blocks.
    std::string Request(const std::string& command);

private:
    test::IsolatedSettings m_settings;
    test::TempSimDirectory m_simDir;
    bool m_ready = false;
    sim::SimClient m_control;
};

} // namespace pondwick::bench
