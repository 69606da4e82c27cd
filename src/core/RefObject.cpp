/*
 * Counts references with interlocked operations only; the last Release deletes the object through
 * the virtual destructor.
 */
#include "core/RefObject.h"

#include "platform/os/sync.h"

CRefObject::~CRefObject() = default;

void CRefObject::AddRef() {
    LONG count = InterlockedRead(&m_nRefCount);
    while (count != 0) {
        const LONG seen = InterlockedCompareExchange(&m_nRefCount, count + 1, count);
        if (seen == count) {
            return;
        }
        // Another thread changed the count meanwhile: retry from the value it left, and stop once
        // that value is zero.
        count = seen;
    }
}

void CRefObject::Release() {
    if (InterlockedDecrement(&m_nRefCount) == 0) {
        delete this;
    }
}

LONG CRefObject::GetRefCount() const { return InterlockedRead(&m_nRefCount); }
