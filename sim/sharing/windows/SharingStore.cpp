// The sharing state file on Windows: an exclusive lock on a lock file, and a write through a temporary file
// moved over the old state so that a reader never sees half a state.
#include "sim/sharing/SharingStore.h"

#include "platform/os/codepage.h"

namespace pondwick::sim {

namespace {

HRESULT FromLastError(const std::string& what, const std::string& path, std::string* error) {
    const DWORD code = GetLastError();
    *error = what + " " + path + ": error " + std::to_string(code);
    return code == ERROR_ACCESS_DENIED ? E_ACCESSDENIED : HRESULT_FROM_WIN32(code);
}

WString Wide(const std::string& path) {
    return os::Utf8ToUtf16(path);
}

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

SharingStore::SharingStore(std::string directory) : m_directory(std::move(directory)) {}

std::string SharingStore::StatePath() const {
    return m_directory + "\\sharing.state";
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
    const std::string lockPath = m_directory + "\\sharing.lock";
    FileHandle lockFile(CreateFileW(Wide(lockPath).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (lockFile.Get() == INVALID_HANDLE_VALUE) {
        return FromLastError("cannot open", lockPath, error);
    }
    // Blocks until every other reader and writer, in any process, is done.
    OVERLAPPED whole{};
    if (!LockFileEx(lockFile.Get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
        return FromLastError("cannot lock", lockPath, error);
    }
    const HRESULT hr = work(error);
    UnlockFileEx(lockFile.Get(), 0, MAXDWORD, MAXDWORD, &whole);
    return hr;
}

HRESULT SharingStore::Load(SharingState* state, bool* existed, std::string* error) const {
    const std::string path = StatePath();
    FileHandle file(CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) {
            *existed = false;
            *state = FreshMachine();
            return S_OK;
        }
        SetLastError(code);
        return FromLastError("cannot open", path, error);
    }
    *existed = true;
    std::string text;
    char buffer[4096];
    while (true) {
        DWORD n = 0;
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &n, nullptr)) {
            return FromLastError("cannot read", path, error);
        }
        if (n == 0) {
            break;
        }
        text.append(buffer, n);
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
    const WString wideTemporary = Wide(temporary);
    {
        FileHandle file(CreateFileW(wideTemporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.Get() == INVALID_HANDLE_VALUE) {
            return FromLastError("cannot create", temporary, error);
        }
        std::size_t written = 0;
        while (written < text.size()) {
            DWORD n = 0;
            if (!WriteFile(file.Get(), text.data() + written, static_cast<DWORD>(text.size() - written), &n,
                           nullptr)) {
                const HRESULT hr = FromLastError("cannot write", temporary, error);
                DeleteFileW(wideTemporary.c_str());
                return hr;
            }
            written += n;
        }
    }
    if (!MoveFileExW(wideTemporary.c_str(), Wide(path).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        const HRESULT hr = FromLastError("cannot replace", path, error);
        DeleteFileW(wideTemporary.c_str());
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
