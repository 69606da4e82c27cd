// The options a person may give the window program on a terminal. The window itself takes no arguments; these
// answer the usual questions without starting it.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>

namespace pondwick::app {

// What the program should do with its arguments: nothing (start the window) or end at once with an exit code.
// Writes the help and version text to `out`, a complaint and a usage line to `err`.
// Returns: std::nullopt to start the window; 0 after --help or --version; 2 for an argument it does not know.
// Options of the window toolkit itself (-display, -platform, ...) are left for it and start the window.
// --simulated starts the window on the simulated machine (machine::UseSimulatedMachine), and so must be
// handled before anything uses the machine.
std::optional<int> HandleCommandLine(std::span<char* const> args, const std::string& version, std::FILE* out,
                                     std::FILE* err);

// The product version of the program's version resource, as "1.0.0.1": the one the window's About box and
// the Windows file properties show.
std::string ProductVersionText();

} // namespace pondwick::app
