// pondwick-sim-sharing: the sharing control command on its own, for people and tests.
#include "sim/sharing/SharingCommand.h"

#include <iostream>

int main(int argc, char** argv) {
    return pondwick::sim::RunSharingCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                            std::cerr);
}
