// Critical sections, events and interlocked operations in the shape the system's code calls them. Only
// portable code lives here.
#pragma once

#include "platform/os/handle.h"

#include <mutex>

#ifndef _WIN32
// Re-entrant: the owning thread may enter again and must leave as often as it entered.
struct CRITICAL_SECTION {
    std::recursive_mutex* mutex = nullptr;
};

void InitializeCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);

// Security attributes are accepted for the caller's sake and ignored; the name must be null.
// Returns null on failure, with the last error set.
HANDLE CreateEventW(void* securityAttributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Every interlocked call is a sequentially consistent atomic operation on the addressed value; it returns
// the value after the change (increment, decrement) or before it (exchange, compare-exchange).
LONG InterlockedIncrement(volatile LONG* value);
LONG InterlockedDecrement(volatile LONG* value);
LONG InterlockedExchange(volatile LONG* target, LONG value);
LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand);
PVOID InterlockedExchangePointer(PVOID volatile* target, PVOID value);
PVOID InterlockedCompareExchangePointer(PVOID volatile* target, PVOID exchange, PVOID comparand);
#endif
// An atomic read, for fields that other threads change with the calls above.
LONG InterlockedRead(const volatile LONG* value);
PVOID InterlockedReadPointer(PVOID const volatile* target);
