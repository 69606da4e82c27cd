// pondwick-sim: drives the simulated environment from a terminal or a test.
#include "sim/ctl/MachineCommand.h"
#include "sim/ctl/WlanCommand.h"
#include "sim/sharing/SharingCommand.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Drops the program name. With no arguments, the usage goes to stderr with status 2; an
    // explicit help request sends it to stdout with 0.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
        pondwick::sim::PrintUsage(args.empty() ? std::cerr : std::cout);
        return args.empty() ? 2 : 0;
    }
    // machine and sharing get only the words after their own name. Every other verb, known or not,
    // goes to RunWlanCommand with the verb kept, and that function prints the usage for the ones
    // it does not know.
    if (args[0] == "machine") {
        return pondwick::sim::RunMachineCommand(std::vector<std::string>(args.begin() + 1, args.end()),
                                                std::cout, std::cerr);
    }
    if (args[0] == "sharing") {
        return pondwick::sim::RunSharingCommand(std::vector<std::string>(args.begin() + 1, args.end()),
                                                std::cout, std::cerr);
    }
    return pondwick::sim::RunWlanCommand(args, std::cout, std::cerr);
}
