// Child programs: started with an argument vector (never a shell), recorded in pid files so that a later
// start can find them after a crash, and ended.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace pondwick::hostd {

// The program's path: `configured` when set, else the first of the system folders that holds `name`.
// Empty when there is no such executable.
std::string FindProgram(const std::string& configured, const std::string& name);

// Starts `argv` (argv[0] a full path) with stdin on /dev/null and stdout on stderr. -1 when it cannot.
pid_t Spawn(const std::vector<std::string>& argv);
// Runs `argv` to its end (bounded by `timeoutMs`, then killed); its exit status, or -1. `output` gets
// its stdout and stderr when given.
int Run(const std::vector<std::string>& argv, std::string* output = nullptr, int timeoutMs = 10000);

// Whether `pid` runs (a zombie has ended) and, when `comm` is given, is that program.
bool IsRunning(pid_t pid, const std::string& comm = {});
// Reaps `pid` if it is our child and has ended. True when it has ended.
bool Reap(pid_t pid);
// SIGTERM, then SIGKILL after `graceMs`; reaps it when it is our child.
void Terminate(pid_t pid, int graceMs = 2000);

bool WritePidFile(const std::string& path, pid_t pid);
// 0 when missing or unreadable.
pid_t ReadPidFile(const std::string& path);

} // namespace pondwick::hostd
