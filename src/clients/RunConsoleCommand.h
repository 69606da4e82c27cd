// Runs a console command line as a hidden child process and captures what it prints.
#pragma once

#include <string>

#include "platform/win/types.h"

// Blocks until the child has ended and its output has been read. `output`, when not null, receives the
// child's standard output and standard error merged in the order written, as raw bytes; it is left untouched
// when no child could be started. Returns false only when the child could not be started.
bool RunConsoleCommand(LPCWSTR commandLine, std::string* output);
