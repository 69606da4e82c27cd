// The user's private settings folder on Windows: under the local application data, which other users cannot
// read.
#include "platform/os/private_setting.h"

#include "platform/os/codepage.h"
#include "service/PrivateFile.h"

#include <cstdlib>

namespace pondwick::os {

std::string PrivateSettingsFolder() {
    // With no buffer the call returns the size needed including the terminator: 0 when the
    // variable is unset, 1 when it is empty, so both give no folder.
    const DWORD size = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
    if (size <= 1) {
        return {};
    }
    WString local(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", local.data(), size);
    // A length of size or more means the value grew between the two calls. On success the length
    // excludes the terminator, which the resize then drops.
    if (length == 0 || length >= size) {
        return {};
    }
    local.resize(length);
    return Utf16ToUtf8(local) + "\\pondwick";
}

std::optional<std::string> ReadPrivateSetting(std::string_view name) {
    const std::string folder = PrivateSettingsFolder();
    if (folder.empty()) {
        return std::nullopt;
    }
    const WString path = Utf8ToUtf16(folder + "\\" + std::string(name));
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    // A setting is a line or two; anything larger is not one of ours.
    char buffer[4096];
    DWORD read = 0;
    // Only one read of at most 4096 bytes is made, and whatever it returns is taken as the whole
    // setting.
    const BOOL ok = ReadFile(file, buffer, sizeof buffer, &read, nullptr);
    // The handle is closed before the result is checked, so the success and failure paths both
    // release it.
    CloseHandle(file);
    if (!ok) {
        return std::nullopt;
    }
    return std::string(buffer, read);
}

bool WritePrivateSetting(std::string_view name, std::string_view text) {
    const std::string folder = PrivateSettingsFolder();
    if (folder.empty()) {
        // The folder cannot be formed without LOCALAPPDATA, so that is the error reported.
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return false;
    }
    // A folder that already exists is fine; any other failure keeps the error CreateDirectoryW
    // set.
    if (!CreateDirectoryW(Utf8ToUtf16(folder).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        return false;
    }
    service::WriteFailure failure{};
    if (!service::WritePrivateFile(folder + "\\" + std::string(name), text, true, &failure)) {
        // The writer's failure code becomes the last error, so callers read every failure the same
        // way.
        SetLastError(static_cast<DWORD>(failure.code));
        return false;
    }
    return true;
}

} // namespace pondwick::os
