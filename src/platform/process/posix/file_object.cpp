// File descriptors behind handles, and errno translation. Only POSIX code lives here.
#include "platform/process/posix/file_object.h"

#include "platform/win/errors.h"

#include <cerrno>
#include <unistd.h>

namespace pondwick::process::detail {

FileObject::FileObject(int fd, Access access, bool inheritable, Ownership ownership)
    : m_fd(fd), m_access(access), m_ownership(ownership), m_inheritable(inheritable) {}

FileObject::~FileObject() {
    if (m_ownership == Ownership::Owned) {
        // Retrying close after EINTR could close a descriptor that another thread has just opened.
        ::close(m_fd);
    }
}

FileObject* FileFromHandle(HANDLE handle) {
    return dynamic_cast<FileObject*>(os::FromHandle(handle));
}

DWORD ErrorFromErrno(int error) {
    switch (error) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
    case EAGAIN:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOEXEC:
    case E2BIG:
        return ERROR_BAD_FORMAT;
    case EPIPE:
        return ERROR_BROKEN_PIPE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    default:
        return ERROR_GEN_FAILURE;
    }
}

} // namespace pondwick::process::detail
