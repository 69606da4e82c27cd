// Threads started with a routine and one argument, and sleeping. Only portable code lives here.
#pragma once

#include "platform/os/handle.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

// Starts the routine at once on a new thread. The handle can be waited for (it is signalled when the routine
// has returned) and must be closed by whoever holds it; closing it does not stop the thread. Returns null on
// failure, with the last error set. Security attributes, stack size and flags must be null/0.
HANDLE CreateThread(void* securityAttributes, std::size_t stackSize, LPTHREAD_START_ROUTINE routine,
                    LPVOID parameter, DWORD creationFlags, DWORD* threadId);

inline constexpr int THREAD_PRIORITY_NORMAL = 0;
inline constexpr int THREAD_PRIORITY_LOWEST = -2;

// A pseudo handle that stands for the calling thread; it needs no closing.
HANDLE GetCurrentThread();
// Lowers the calling thread's scheduling priority to `priority`; only GetCurrentThread() is accepted. A
// thread that runs at that priority or lower already is left as it is (TRUE). Threads and child processes
// it starts afterwards inherit the priority. FALSE with the last error set on failure.
BOOL SetThreadPriority(HANDLE thread, int priority);

// Blocks the calling thread.
void Sleep(DWORD milliseconds);
DWORD GetCurrentThreadId();
