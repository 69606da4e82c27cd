// The reference-counted base of every object that outlives a call or crosses threads.
#pragma once

#include "platform/win/types.h"

class CRefObject {
public:
    CRefObject() = default;
    CRefObject(const CRefObject&) = delete;
    CRefObject& operator=(const CRefObject&) = delete;
    virtual ~CRefObject();

    // Takes a reference, unless the count has already reached zero: an object being destroyed is not revived.
    void AddRef();
    // Drops a reference; the last one destroys the object. The caller must not touch the object afterwards.
    void Release();

    // For diagnostics and tests: the count at this moment.
    LONG GetRefCount() const;

private:
    volatile LONG m_nRefCount = 1; // changed only through interlocked operations
};
