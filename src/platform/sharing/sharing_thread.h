// The one thread on which every sharing call runs. Sharing objects want a multithreaded apartment, which is
// for threads without windows, and some of their calls take seconds; so no sharing call runs on the window
// thread. Only portable code lives here.
#pragma once

#include "platform/win/errors.h"

#include <functional>
#include <thread>

namespace pondwick::sharing {

// The thread lives while someone holds it: each apartment start on a caller's thread holds it once, and
// each end lets go once. The first hold starts it; the last let-go ends it and joins it, after the calls
// already handed to it are done. S_OK, or E_OUTOFMEMORY when the thread cannot be started.
HRESULT HoldSharingThread();
void LetGoSharingThread();

// What to do with a call when no sharing thread is held.
enum class WithoutSharingThread { Fail, RunHere };

// Runs `call` on the sharing thread and returns its result, the calling thread waiting through the installed
// CallWait (blocks). Run on the sharing thread itself, the call runs at once. With no sharing thread, the
// call fails with CO_E_NOTINITIALIZED or runs on the calling thread, as asked.
HRESULT RunOnSharingThread(const std::function<HRESULT()>& call,
                           WithoutSharingThread without = WithoutSharingThread::Fail);

// For tests: the id of the running sharing thread (a default id when none runs), and the apartment starts
// the sharing threads have made since the process began.
std::thread::id SharingThreadId();
int SharingThreadApartmentStarts();

} // namespace pondwick::sharing
