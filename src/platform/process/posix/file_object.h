// The POSIX side of this facility's handles: a kernel object over a file descriptor. Only POSIX code lives
// here.
#pragma once

#include "platform/os/handle.h"

#include <atomic>

namespace pondwick::process::detail {

class FileObject final : public os::KernelObject {
public:
    enum class Access { Read, Write };
    enum class Ownership { Owned, Borrowed };

    // Takes `fd` over when owned and closes it with the last handle; a borrowed descriptor stays open.
    FileObject(int fd, Access access, bool inheritable, Ownership ownership);
    ~FileObject() override;

    int Fd() const { return m_fd; }
    Access GetAccess() const { return m_access; }
    bool Inheritable() const { return m_inheritable.load(); }
    void SetInheritable(bool inheritable) { m_inheritable.store(inheritable); }

private:
    const int m_fd;
    const Access m_access;
    const Ownership m_ownership;
    std::atomic<bool> m_inheritable; // any thread; only a flag, no ordering needed with other data
};

// Null when the handle is not a file object.
FileObject* FileFromHandle(HANDLE handle);

// The platform error for an errno value.
DWORD ErrorFromErrno(int error);

} // namespace pondwick::process::detail
