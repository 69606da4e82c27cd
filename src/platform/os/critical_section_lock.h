// Holds a critical section for one scope. Only portable code lives here.
#pragma once

#include "platform/os/sync.h"

namespace pondwick::os {

// Enters the section at construction and leaves it at the end of the scope, or earlier with Unlock, so that
// no path out of the scope (an exception among them) can leave it entered.
class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CRITICAL_SECTION& section) : m_section(&section) {
        EnterCriticalSection(m_section);
    }
    ~CriticalSectionLock() { Unlock(); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

    // Leaves the section now; the end of the scope then does nothing.
    void Unlock() {
        if (m_section != nullptr) {
            LeaveCriticalSection(m_section);
            m_section = nullptr;
        }
    }

private:
    CRITICAL_SECTION* m_section;
};

} // namespace pondwick::os
