// The sharing state file on POSIX: an exclusive flock on the lock file.
#include "sim/sharing/SharingStore.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pondwick::sim {

namespace {

// Owns a POSIX descriptor and closes it when it leaves scope, so each early return below releases
// the file. A negative value, which is what open gives on failure, is never closed. Copying is
// deleted so the descriptor is closed exactly once.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    int Get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

// Joins the store's folder and a file name with a forward slash.
std::string SharingStore::PathOf(const char* name) const {
    return m_directory + "/" + name;
}

// Turns an errno value into error text through strerror and into an HRESULT. EACCES and EPERM
// become E_ACCESSDENIED so callers can tell a permission problem apart; every other errno becomes
// E_FAIL.
HRESULT SharingStore::Failure(const std::string& what, const std::string& path, unsigned long code,
                              std::string* error) {
    const int number = static_cast<int>(code);
    *error = what + " " + path + ": " + std::strerror(number);
    return number == EACCES || number == EPERM ? E_ACCESSDENIED : E_FAIL;
}

HRESULT SharingStore::WithLockFile(const std::string& lockPath,
                                   const std::function<HRESULT(std::string* error)>& work,
                                   std::string* error) {
    // O_CREAT makes the lock file with mode 0600 on first use. O_NOFOLLOW refuses a symbolic link
    // at that path. O_CLOEXEC keeps the descriptor, and with it the lock, out of programs this
    // process executes.
    FileDescriptor lockFile(open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (lockFile.Get() < 0) {
        const int code = errno;
        return Failure("cannot open", lockPath, code, error);
    }
    // Waits until the exclusive lock is held. A signal that interrupts the wait (EINTR) retries
    // the lock instead of failing.
    while (flock(lockFile.Get(), LOCK_EX) != 0) {
        const int code = errno;
        if (code != EINTR) {
            return Failure("cannot lock", lockPath, code, error);
        }
    }
    return work(error); // closing the lock file releases the lock
}

HRESULT SharingStore::ReadStateFile(std::string* text, std::string* error) const {
    const std::string path = StatePath();
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.Get() < 0) {
        const int code = errno;
        // A missing state file is not a failure: the result is S_FALSE with `text` untouched and
        // `error` unset.
        return code == ENOENT ? S_FALSE : Failure("cannot open", path, code, error);
    }
    // Reads in 4096-byte chunks until read returns 0, appending each chunk to `text`, which is
    // never cleared here. For example, a 5000-byte file takes reads of 4096, 904 and 0 bytes.
    char buffer[4096];
    while (true) {
        const ssize_t n = read(file.Get(), buffer, sizeof buffer);
        if (n < 0) {
            const int code = errno;
            if (code == EINTR) {
                continue;
            }
            return Failure("cannot read", path, code, error);
        }
        if (n == 0) {
            return S_OK;
        }
        text->append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace pondwick::sim
