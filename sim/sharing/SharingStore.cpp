// The sharing state file: every read and write under the lock file, each write whole.
#include "sim/sharing/SharingStore.h"

#include "service/PrivateFile.h"

namespace pondwick::sim {

SharingStore::SharingStore(std::string directory) : m_directory(std::move(directory)) {}

std::string SharingStore::StatePath() const {
    return PathOf("sharing.state");
}

// A null error is pointed at a local string so the helpers can always write a description.
HRESULT SharingStore::Locked(const std::function<HRESULT(std::string* error)>& work, std::string* error) {
    std::string ignored;
    if (error == nullptr) {
        error = &ignored;
    }
    // This check comes before any lock path is built, so an empty folder fails without touching
    // the file system.
    if (m_directory.empty()) {
        *error = "the simulated environment's folder is not available";
        return E_ACCESSDENIED;
    }
    // Blocks until every other reader and writer, in any process, is done.
    return WithLockFile(PathOf("sharing.lock"), work, error);
}

// existed is false only when ReadStateFile reports S_FALSE, meaning there is no file. In that case
// the fresh machine is returned with S_OK.
HRESULT SharingStore::Load(SharingState* state, bool* existed, std::string* error) const {
    std::string text;
    const HRESULT hr = ReadStateFile(&text, error);
    if (FAILED(hr)) {
        return hr;
    }
    *existed = hr != S_FALSE;
    if (!*existed) {
        *state = FreshMachine();
        return S_OK;
    }
    std::string why;
    // A damaged file is reported, not replaced. Only Replace, which never calls Load, writes over
    // it.
    if (!ParseState(text, state, &why)) {
        *error = StatePath() + " is damaged (" + why + "); 'reset' starts a fresh machine";
        return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    }
    return S_OK;
}

HRESULT SharingStore::Store(const SharingState& state, std::string* error) const {
    const std::string path = StatePath();
    service::WriteFailure failure{};
    // The text goes to path + ".new" first and then replaces path, as the failure messages show.
    // Each step maps to its own message.
    if (service::WritePrivateFile(path, SerializeState(state), false, &failure)) {
        return S_OK;
    }
    switch (failure.step) {
    case service::WriteFailure::Step::Create:
        return Failure("cannot create", path + ".new", failure.code, error);
    case service::WriteFailure::Step::Write:
        return Failure("cannot write", path + ".new", failure.code, error);
    case service::WriteFailure::Step::Replace:
        break;
    }
    return Failure("cannot replace", path, failure.code, error);
}

// Load, change and Store all run under one hold of the lock, so no other process can write between
// the read and the write.
HRESULT SharingStore::Transact(const std::function<bool(SharingState&)>& change, std::string* error) {
    return Locked(
        [&](std::string* why) {
            SharingState state;
            bool existed = false;
            if (const HRESULT hr = Load(&state, &existed, why); FAILED(hr)) {
                return hr;
            }
            const bool changed = change(state);
            // A missing file is stored even when change made no edit, so the fresh machine is
            // fixed on first use.
            return changed || !existed ? Store(state, why) : S_OK;
        },
        error);
}

HRESULT SharingStore::Replace(const SharingState& state, std::string* error) {
    return Locked([&](std::string* why) { return Store(state, why); }, error);
}

} // namespace pondwick::sim
