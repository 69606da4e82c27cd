// netsh: clears the simulated ARP table and allows or disallows the simulated hosted network.
#include "tools/common/NetshTool.h"

#include <cstdio>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string out;
    std::string err;
    const int code =
        pondwick::tools::RunNetsh(arguments, pondwick::tools::ConnectToSimulatedService, out, err);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
    return code;
}
