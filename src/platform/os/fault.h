// Fault injection: tests make any platform call fail with a chosen error, so that every failure path can be
// exercised. Only portable declarations live here.
#pragma once

#include "platform/win/types.h"

#include <string_view>

namespace pondwick::os {

enum class FaultScope {
    ThisThread, // only calls made on the thread that armed the failure
    AnyThread,  // calls made on any thread
};

// For tests: the `nth` next call (1 = the very next) of the platform function named `call` ("CreatePipe",
// "CreateThread"...) fails with `error` before it does anything. Each armed failure fires once.
void FailCall(std::string_view call, DWORD error, int nth = 1, FaultScope scope = FaultScope::ThisThread);
// Disarms every failure this thread armed, and every failure armed for any thread.
void ClearCallFailures();

// For the platform layer, at the top of each call that can fail: true when an armed failure is due, with the
// last error set to its error.
bool InjectedFailure(std::string_view call);

} // namespace pondwick::os
