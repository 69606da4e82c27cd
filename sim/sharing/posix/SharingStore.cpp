// The sharing state file on POSIX: an exclusive flock on a lock file, and a write through a temporary file
// renamed over the old state so that a reader never sees half a state.
#include "sim/sharing/SharingStore.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pondwick::sim {

namespace {

HRESULT FromErrno(const std::string& what, const std::string& path, std::string* error) {
    const int code = errno;
    *error = what + " " + path + ": " + std::strerror(code);
    return code == EACCES || code == EPERM ? E_ACCESSDENIED : E_FAIL;
}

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

SharingStore::SharingStore(std::string directory) : m_directory(std::move(directory)) {}

std::string SharingStore::StatePath() const {
    return m_directory + "/sharing.state";
}

HRESULT SharingStore::Locked(const std::function<HRESULT(std::string* error)>& work, std::string* error) {
    std::string ignored;
    if (error == nullptr) {
        error = &ignored;
    }
    if (m_directory.empty()) {
        *error = "the simulated environment's folder is not available";
        return E_ACCESSDENIED;
    }
    const std::string lockPath = m_directory + "/sharing.lock";
    FileDescriptor lockFile(open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (lockFile.Get() < 0) {
        return FromErrno("cannot open", lockPath, error);
    }
    // Blocks until every other reader and writer, in any process, is done.
    while (flock(lockFile.Get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            return FromErrno("cannot lock", lockPath, error);
        }
    }
    return work(error); // closing the lock file releases the lock
}

HRESULT SharingStore::Load(SharingState* state, bool* existed, std::string* error) const {
    const std::string path = StatePath();
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.Get() < 0) {
        if (errno == ENOENT) {
            *existed = false;
            *state = FreshMachine();
            return S_OK;
        }
        return FromErrno("cannot open", path, error);
    }
    *existed = true;
    std::string text;
    char buffer[4096];
    while (true) {
        const ssize_t n = read(file.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return FromErrno("cannot read", path, error);
        }
        if (n == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    std::string why;
    if (!ParseState(text, state, &why)) {
        *error = path + " is damaged (" + why + "); 'reset' starts a fresh machine";
        return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    }
    return S_OK;
}

HRESULT SharingStore::Store(const SharingState& state, std::string* error) const {
    const std::string path = StatePath();
    const std::string temporary = path + ".new";
    const std::string text = SerializeState(state);
    unlink(temporary.c_str());
    FileDescriptor file(open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.Get() < 0) {
        return FromErrno("cannot create", temporary, error);
    }
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(file.Get(), text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const HRESULT hr = FromErrno("cannot write", temporary, error);
            unlink(temporary.c_str());
            return hr;
        }
        written += static_cast<std::size_t>(n);
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        const HRESULT hr = FromErrno("cannot replace", path, error);
        unlink(temporary.c_str());
        return hr;
    }
    return S_OK;
}

HRESULT SharingStore::Transact(const std::function<bool(SharingState&)>& change, std::string* error) {
    return Locked(
        [&](std::string* why) {
            SharingState state;
            bool existed = false;
            if (const HRESULT hr = Load(&state, &existed, why); FAILED(hr)) {
                return hr;
            }
            const bool changed = change(state);
            return changed || !existed ? Store(state, why) : S_OK;
        },
        error);
}

HRESULT SharingStore::Replace(const SharingState& state, std::string* error) {
    return Locked([&](std::string* why) { return Store(state, why); }, error);
}

} // namespace pondwick::sim
