// The atomic reads that the platform's interlocked family lacks.
#include "platform/os/sync.h"

LONG InterlockedRead(const volatile LONG* value) {
    return __atomic_load_n(const_cast<const LONG*>(value), __ATOMIC_SEQ_CST);
}

PVOID InterlockedReadPointer(PVOID const volatile* target) {
    return __atomic_load_n(const_cast<PVOID const*>(target), __ATOMIC_SEQ_CST);
}
