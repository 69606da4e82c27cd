// The program's own folder, its search path and its standard handles on Windows.
#include "platform/process/process.h"

#include <vector>

namespace pondwick::process {

void ActAsWindowedProgram() {
    // A program linked for the windowed subsystem starts without them; a console build gives them up here so
    // that it behaves the same.
    SetStdHandle(STD_INPUT_HANDLE, nullptr);
    SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
    SetStdHandle(STD_ERROR_HANDLE, nullptr);
}

WString ProgramFolder() {
    std::vector<WCHAR> path(MAX_PATH);
    while (true) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            WString folder(path.data(), length);
            const std::size_t slash = folder.find_last_of(TEXT("\\/"));
            return slash == WString::npos ? WString{} : folder.substr(0, slash);
        }
        if (path.size() >= 32768) {
            return {};
        }
        path.resize(path.size() * 2);
    }
}

bool PutFolderFirstOnSearchPath(WStringView folder) {
    if (folder.empty()) {
        return false;
    }
    WString current;
    const DWORD needed = GetEnvironmentVariableW(TEXT("PATH"), nullptr, 0);
    if (needed > 0) {
        current.resize(needed);
        const DWORD length = GetEnvironmentVariableW(TEXT("PATH"), current.data(), needed);
        current.resize(length < needed ? length : 0);
    }
    WString updated(folder);
    std::size_t start = 0;
    while (start <= current.size()) {
        std::size_t end = current.find(TEXT(';'), start);
        if (end == WString::npos) {
            end = current.size();
        }
        const WStringView entry = WStringView(current).substr(start, end - start);
        // Folder names compare without regard to case on Windows.
        const bool same = entry.size() == folder.size() &&
                          CompareStringOrdinal(entry.data(), static_cast<int>(entry.size()), folder.data(),
                                               static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
        if (!entry.empty() && !same) {
            updated += TEXT(';');
            updated += entry;
        }
        start = end + 1;
    }
    return SetEnvironmentVariableW(TEXT("PATH"), updated.c_str()) != FALSE;
}

} // namespace pondwick::process
