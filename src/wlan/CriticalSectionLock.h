// Holds a critical section for one scope, so that an exception (out of memory in a list node) cannot leave
// it entered.
#pragma once

#include "platform/os/sync.h"

class CCriticalSectionLock {
public:
    explicit CCriticalSectionLock(CRITICAL_SECTION& section) : m_section(&section) {
        EnterCriticalSection(m_section);
    }
    ~CCriticalSectionLock() { Unlock(); }
    CCriticalSectionLock(const CCriticalSectionLock&) = delete;
    CCriticalSectionLock& operator=(const CCriticalSectionLock&) = delete;

    void Unlock() {
        if (m_section != nullptr) {
            LeaveCriticalSection(m_section);
            m_section = nullptr;
        }
    }

private:
    CRITICAL_SECTION* m_section;
};
