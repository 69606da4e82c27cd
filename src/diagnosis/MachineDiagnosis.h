// The diagnosis of the machine the program runs on, for the window's box and `pondwick --diagnose`: the
// machine's wireless service answers DIAGNOSE; a machine reached only through the hosted-network API
// (Windows) gets what the API can tell.
#pragma once

#include "platform/wlansvc/protocol/Diagnosis.h"

#include <cstdio>
#include <vector>

namespace pondwick::diagnosis {

using wlansvc::protocol::CheckState;
using wlansvc::protocol::DiagnosisCheck;

// Never empty: a service that cannot be reached or asked is itself the first problem. Blocks.
std::vector<DiagnosisCheck> DiagnoseMachine();

// What the hosted-network API tells: whether the wireless service runs, whether the network is allowed, and
// whether the driver offers a hosted network (it stays unavailable when it does not, or when the radio is
// off). Blocks.
std::vector<DiagnosisCheck> DiagnoseThroughApi();

// Prints the report for `pondwick --diagnose`: 0 when nothing is wrong, 1 when a check found a problem.
int RunDiagnoseCommand(std::FILE* out);

} // namespace pondwick::diagnosis
