// Runs a console command line as a hidden child process and captures what it prints.
#pragma once

#include "platform/win/types.h"

#include <cstddef>
#include <string>

// The most of a child's output that one run keeps (1 MiB): far more than any ARP table the kernel holds (a
// few thousand rows at about 70 bytes each), while a runaway child cannot grow the capture without bound.
inline constexpr std::size_t kConsoleCaptureLimit = std::size_t{1} << 20;

// Blocks until the child has ended and its output has been read. `output`, when not null, receives the
// child's standard output and standard error merged in the order written, as raw bytes; it is left untouched
// when no child could be started. The capture is the child's whole output up to kConsoleCaptureLimit bytes,
// whatever the process's own standard output; a copy goes to that output while it accepts one. Returns false
// only when the child could not be started.
bool RunConsoleCommand(LPCWSTR commandLine, std::string* output);
