// Pipes and blocking reads and writes on descriptors. Only POSIX code lives here.
#include "platform/os/fault.h"
#include "platform/process/posix/file_object.h"
#include "platform/process/process.h"
#include "platform/win/errors.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <unistd.h>

using pondwick::os::InjectedFailure;
using pondwick::process::detail::ErrorFromErrno;
using pondwick::process::detail::FileFromHandle;
using pondwick::process::detail::FileObject;

namespace {

// A write to a pipe whose reader is gone raises SIGPIPE, which would kill the whole program. The signal is
// blocked on this thread for the write and, if the write raised it, taken back before it is unblocked.
class SigPipeGuard {
public:
    // Whether SIGPIPE was already pending is recorded before it is blocked, so the destructor only
    // takes back a signal this write raised and leaves an earlier one to be delivered.
    SigPipeGuard() {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        // The previous mask is saved, so the destructor restores it exactly, whether or not
        // SIGPIPE was blocked already.
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
    }
    ~SigPipeGuard() {
        // While it is blocked, an EPIPE write leaves SIGPIPE pending. A zero timeout takes it
        // without waiting, so restoring the mask cannot deliver it. EINTR is retried, and any
        // other result ends the loop.
        if (m_raised && !m_wasPending) {
            const timespec zero{};
            while (sigtimedwait(&m_pipe, nullptr, &zero) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    SigPipeGuard(const SigPipeGuard&) = delete;
    SigPipeGuard& operator=(const SigPipeGuard&) = delete;

    void Raised() { m_raised = true; }

private:
    sigset_t m_pipe;
    sigset_t m_old;
    bool m_wasPending = false;
    bool m_raised = false;
};

} // namespace

BOOL CreatePipe(HANDLE* readPipe, HANDLE* writePipe, LPSECURITY_ATTRIBUTES attributes, DWORD) {
    if (InjectedFailure("CreatePipe")) {
        return FALSE;
    }
    if (readPipe == nullptr || writePipe == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Both ends get the same inheritance flag from the attributes; the size argument is ignored.
    const bool inheritable = attributes != nullptr && attributes->bInheritHandle != FALSE;
    // Close-on-exec always: inheritance is decided per child by CreateProcessW, never by exec.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    auto* reader = new (std::nothrow)
        FileObject(fds[0], FileObject::Access::Read, inheritable, FileObject::Ownership::Owned);
    auto* writer = new (std::nothrow)
        FileObject(fds[1], FileObject::Access::Write, inheritable, FileObject::Ownership::Owned);
    // If only one allocation succeeded, that object is dropped and closes the descriptor it owns
    // with it; a descriptor with no object is closed directly.
    if (reader == nullptr || writer == nullptr) {
        if (reader != nullptr) {
            reader->Drop();
        } else {
            ::close(fds[0]);
        }
        if (writer != nullptr) {
            writer->Drop();
        } else {
            ::close(fds[1]);
        }
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    *readPipe = pondwick::os::ToHandle(reader);
    *writePipe = pondwick::os::ToHandle(writer);
    return TRUE;
}

BOOL SetHandleInformation(HANDLE handle, DWORD mask, DWORD flags) {
    if (InjectedFailure("SetHandleInformation")) {
        return FALSE;
    }
    // Only the inherit flag is supported; any other bit in the mask is rejected before the handle
    // is looked up.
    if ((mask & ~HANDLE_FLAG_INHERIT) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    FileObject* file = FileFromHandle(handle);
    if (file == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Bits of flags outside the mask are ignored, so a mask of 0 changes nothing and still
    // succeeds.
    if ((mask & HANDLE_FLAG_INHERIT) != 0) {
        file->SetInheritable((flags & HANDLE_FLAG_INHERIT) != 0);
    }
    return TRUE;
}

BOOL GetHandleInformation(HANDLE handle, DWORD* flags) {
    FileObject* file = FileFromHandle(handle);
    if (file == nullptr || flags == nullptr) {
        // A bad handle is reported ahead of a null output pointer.
        SetLastError(file == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *flags = file->Inheritable() ? HANDLE_FLAG_INHERIT : 0;
    return TRUE;
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD bytesToRead, DWORD* bytesRead, void* overlapped) {
    if (InjectedFailure("ReadFile")) {
        return FALSE;
    }
    // The count is zeroed first, so every later failure reports 0 bytes.
    if (bytesRead != nullptr) {
        *bytesRead = 0;
    }
    if (overlapped != nullptr || (buffer == nullptr && bytesToRead != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    FileObject* file = FileFromHandle(handle);
    if (file == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (file->GetAccess() != FileObject::Access::Read) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A zero-byte read succeeds at once, without touching the descriptor.
    if (bytesToRead == 0) {
        return TRUE;
    }
    ssize_t got;
    do {
        // The request is capped at INT_MAX, so a larger one comes back short, and a signal that
        // interrupts the wait restarts the read.
        got = ::read(file->Fd(), buffer, bytesToRead > INT_MAX ? INT_MAX : bytesToRead); // blocks
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    // End of file, once every writer has closed, is a failure with ERROR_BROKEN_PIPE and 0 bytes,
    // not a success.
    if (got == 0) {
        SetLastError(ERROR_BROKEN_PIPE);
        return FALSE;
    }
    if (bytesRead != nullptr) {
        *bytesRead = static_cast<DWORD>(got);
    }
    return TRUE;
}

BOOL WriteFile(HANDLE handle, const void* buffer, DWORD bytesToWrite, DWORD* bytesWritten, void* overlapped) {
    if (InjectedFailure("WriteFile")) {
        return FALSE;
    }
    if (bytesWritten != nullptr) {
        *bytesWritten = 0;
    }
    if (overlapped != nullptr || (buffer == nullptr && bytesToWrite != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    FileObject* file = FileFromHandle(handle);
    if (file == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (file->GetAccess() != FileObject::Access::Write) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const auto* bytes = static_cast<const char*>(buffer);
    DWORD done = 0;
    // The guard spans the whole loop, so SIGPIPE stays blocked across every partial write and is
    // restored once, on return.
    SigPipeGuard guard;
    // A write may accept fewer bytes than asked, so the loop goes on from where it stopped. For
    // example, 100 bytes taken as 60 and then 40 end with done at 100.
    while (done < bytesToWrite) {
        const DWORD left = bytesToWrite - done;
        const ssize_t put = ::write(file->Fd(), bytes + done, left > INT_MAX ? INT_MAX : left); // blocks
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            // errno is copied before any further call can change it.
            const int error = errno;
            if (error == EPIPE) {
                guard.Raised();
            }
            // The bytes already written are reported even on failure, so the caller knows how much
            // reached the pipe.
            if (bytesWritten != nullptr) {
                *bytesWritten = done;
            }
            SetLastError(ErrorFromErrno(error));
            return FALSE;
        }
        done += static_cast<DWORD>(put);
    }
    if (bytesWritten != nullptr) {
        *bytesWritten = done;
    }
    return TRUE;
}
