#include "common/SimMachine.h"

#include "platform/os/codepage.h"
#include "platform/process/process.h"

#include <cstdio>

namespace pondwick::bench {

SimMachine::SimMachine() {
    // Like the windowed program: the tools' output goes nowhere but into the pipes that read it.
    process::ActAsWindowedProgram();
    // The console tools the resolver runs are the build's, as for the program run from the build.
    process::PutFolderFirstOnSearchPath(os::Utf8ToUtf16(PONDWICK_TOOLS_DIR));
    std::string why;
    if (!sim::EnsureServiceRunning(why)) {
        std::fprintf(stderr, "the wireless service did not start: %s\n", why.c_str());
        return;
    }
    m_ready = m_control.Connect(sim::ServiceSocketPath()) == 0;
}

SimMachine::~SimMachine() {
    if (m_control.IsConnected()) {
        std::string reply;
        m_control.Request("SHUTDOWN", reply);
        m_control.Close();
        sim::WaitForServiceExit(5000);
    }
}

std::string SimMachine::Request(const std::string& command) {
    std::string reply;
    if (m_control.Request(command, reply) != 0) {
        return {};
    }
    return reply;
}

} // namespace pondwick::bench
