// The simulated sharing state file, shared by every process that reads or changes the machine's sharing.
#pragma once

#include "sim/sharing/SharingState.h"

#include <functional>
#include <string>

namespace pondwick::sim {

// The state lives in "sharing.state" (mode 0600) in the given folder; "sharing.lock" beside it is held with
// an exclusive lock around every read and write, so each change is whole and seen by every later reader.
class SharingStore {
public:
    // An empty folder (the simulated environment's folder was refused) makes every call fail with
    // E_ACCESSDENIED.
    explicit SharingStore(std::string directory);

    // Runs `change` on the state under the lock and writes the state back when it returns true. A missing
    // state file is a fresh machine, written at once. Blocks while another holder has the lock.
    // Returns S_OK, or the failure of the file work with a description in *error; a damaged state file gives
    // HRESULT_FROM_WIN32(ERROR_INVALID_DATA) and is left as it is.
    HRESULT Transact(const std::function<bool(SharingState&)>& change, std::string* error = nullptr);
    // Writes `state` under the lock whatever the file held before, damaged or not. Blocks like Transact.
    HRESULT Replace(const SharingState& state, std::string* error = nullptr);

    std::string StatePath() const;

private:
    HRESULT Locked(const std::function<HRESULT(std::string* error)>& work, std::string* error);
    HRESULT Load(SharingState* state, bool* existed, std::string* error) const;
    HRESULT Store(const SharingState& state, std::string* error) const;

    // What each system does its own way: the path of a file in the folder, holding the lock file while
    // `work` runs, reading the state file (S_FALSE when there is none), and the failure for a system code.
    std::string PathOf(const char* name) const;
    static HRESULT WithLockFile(const std::string& lockPath,
                                const std::function<HRESULT(std::string* error)>& work, std::string* error);
    HRESULT ReadStateFile(std::string* text, std::string* error) const;
    static HRESULT Failure(const std::string& what, const std::string& path, unsigned long code,
                           std::string* error);

    std::string m_directory;
};

} // namespace pondwick::sim
