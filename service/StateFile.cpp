// Reading and writing a wireless service's settings file.
#include "service/StateFile.h"

#include "service/Text.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#ifdef _WIN32
#include "platform/os/codepage.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pondwick::service {

std::optional<PersistentSettings> LoadSettings(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        return std::nullopt;
    }
    PersistentSettings settings;
    bool sawAdapter = false;
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            return std::nullopt;
        }
        const std::string field = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (field == "name") {
            auto bytes = HexDecode(value);
            if (!bytes || bytes->size() > 32) {
                return std::nullopt;
            }
            settings.name = *bytes;
        } else if (field == "max_peers") {
            auto number = ParseNumber(value);
            if (!number) {
                return std::nullopt;
            }
            settings.maxPeers = *number;
        } else if (field == "enabled") {
            settings.enabled = value == "1";
        } else if (field == "adapter") {
            auto guid = GuidFromString(value);
            if (!guid) {
                return std::nullopt;
            }
            settings.adapterGuid = *guid;
            sawAdapter = true;
        } else if (field == "key") {
            auto bytes = HexDecode(value);
            if (!bytes) {
                return std::nullopt;
            }
            settings.key = *bytes;
        } else if (field == "key_type") {
            settings.keyIsPassphrase = value == "passphrase";
        }
        // Unknown fields are left for a later version of the service.
    }
    if (!sawAdapter) {
        return std::nullopt;
    }
    return settings;
}

bool SaveSettings(const std::string& path, const PersistentSettings& settings) {
    std::ostringstream text;
    text << "name=" << HexEncode(settings.name) << '\n'
         << "max_peers=" << settings.maxPeers << '\n'
         << "enabled=" << (settings.enabled ? 1 : 0) << '\n'
         << "adapter=" << GuidToString(settings.adapterGuid) << '\n'
         << "key=" << HexEncode(settings.key) << '\n'
         << "key_type=" << (settings.keyIsPassphrase ? "passphrase" : "binary") << '\n';
    const std::string body = text.str();
#ifdef _WIN32
    const std::string temporary = path + ".new";
    // In the user's own folder, which others cannot read; written whole, then moved over the old file.
    const WString wideTemporary = os::Utf8ToUtf16(temporary);
    const HANDLE file = CreateFileW(wideTemporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    bool ok = WriteFile(file, body.data(), static_cast<DWORD>(body.size()), &written, nullptr) &&
              written == body.size() && FlushFileBuffers(file);
    ok = CloseHandle(file) && ok;
    if (!ok ||
        !MoveFileExW(wideTemporary.c_str(), os::Utf8ToUtf16(path).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(wideTemporary.c_str());
        return false;
    }
#else
    const std::string temporary = path + ".new";
    // The file holds the key: it is created private, never widened afterwards.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return false;
    }
    bool ok = fchmod(fd, 0600) == 0;
    std::size_t written = 0;
    while (ok && written < body.size()) {
        const ssize_t n = write(fd, body.data() + written, body.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        if (ok) {
            written += static_cast<std::size_t>(n);
        }
    }
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
#endif
    return true;
}

} // namespace pondwick::service
