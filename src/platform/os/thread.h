// Threads started with a routine and one argument, and sleeping. Only portable code lives here.
#pragma once

#include "platform/os/handle.h"

#ifndef _WIN32
using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

// Starts the routine at once on a new thread. The handle can be waited for (it is signalled when the routine
// has returned) and must be closed by whoever holds it; closing it does not stop the thread. Returns null on
// failure, with the last error set. Security attributes, stack size and flags must be null/0.
HANDLE CreateThread(void* securityAttributes, std::size_t stackSize, LPTHREAD_START_ROUTINE routine,
                    LPVOID parameter, DWORD creationFlags, DWORD* threadId);

// Blocks the calling thread.
void Sleep(DWORD milliseconds);
DWORD GetCurrentThreadId();
#endif
