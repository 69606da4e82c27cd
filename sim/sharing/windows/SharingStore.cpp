// The sharing state file on Windows: an exclusive lock on the whole of the lock file.
#include "sim/sharing/SharingStore.h"

#include "platform/os/codepage.h"

namespace pondwick::sim {

namespace {

// The wide Win32 file calls need UTF-16, so UTF-8 paths are converted before each CreateFileW.
WString Wide(const std::string& path) {
    return os::Utf8ToUtf16(path);
}

// Owns a Win32 handle and closes it when it leaves scope, covering each early return.
// INVALID_HANDLE_VALUE, which CreateFileW returns on failure, is never closed.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : m_handle(handle) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (m_handle != INVALID_HANDLE_VALUE) {
            CloseHandle(m_handle);
        }
    }
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

} // namespace

// Joins the store's folder and a file name with a backslash.
std::string SharingStore::PathOf(const char* name) const {
    return m_directory + "\\" + name;
}

// The error text carries the numeric Win32 code. ERROR_ACCESS_DENIED becomes E_ACCESSDENIED; any
// other code is wrapped by HRESULT_FROM_WIN32, so it survives in the result.
HRESULT SharingStore::Failure(const std::string& what, const std::string& path, unsigned long code,
                              std::string* error) {
    *error = what + " " + path + ": error " + std::to_string(code);
    return code == ERROR_ACCESS_DENIED ? E_ACCESSDENIED : HRESULT_FROM_WIN32(static_cast<DWORD>(code));
}

HRESULT SharingStore::WithLockFile(const std::string& lockPath,
                                   const std::function<HRESULT(std::string* error)>& work,
                                   std::string* error) {
    // OPEN_ALWAYS creates the lock file if it is missing. Sharing read and write lets other
    // processes open the same file at once, so they wait on its lock rather than fail to open it.
    FileHandle lockFile(CreateFileW(Wide(lockPath).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (lockFile.Get() == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        return Failure("cannot open", lockPath, code, error);
    }
    // A zeroed OVERLAPPED starts the range at offset 0. With MAXDWORD as both low and high length,
    // the lock covers the file whatever its size. Without LOCKFILE_FAIL_IMMEDIATELY, LockFileEx
    // waits while another holder has the range.
    OVERLAPPED whole{};
    if (!LockFileEx(lockFile.Get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
        const DWORD code = GetLastError();
        return Failure("cannot lock", lockPath, code, error);
    }
    const HRESULT hr = work(error);
    // The unlock uses the same range and OVERLAPPED as the lock and runs whatever `work` returned.
    // The handle is closed afterwards, when `lockFile` is destroyed.
    UnlockFileEx(lockFile.Get(), 0, MAXDWORD, MAXDWORD, &whole);
    return hr;
}

HRESULT SharingStore::ReadStateFile(std::string* text, std::string* error) const {
    const std::string path = StatePath();
    // OPEN_EXISTING reports a missing file instead of creating one. FILE_SHARE_DELETE lets another
    // process delete or rename the state file while this read has it open.
    FileHandle file(CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        // A missing state file gives S_FALSE with `text` untouched and `error` unset.
        return code == ERROR_FILE_NOT_FOUND ? S_FALSE : Failure("cannot open", path, code, error);
    }
    // Appends 4096-byte chunks to `text` until ReadFile reports zero bytes at end of file.
    char buffer[4096];
    while (true) {
        DWORD n = 0;
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &n, nullptr)) {
            const DWORD code = GetLastError();
            return Failure("cannot read", path, code, error);
        }
        if (n == 0) {
            return S_OK;
        }
        text->append(buffer, n);
    }
}

} // namespace pondwick::sim
