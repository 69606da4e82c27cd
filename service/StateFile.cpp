// Reading and writing a wireless service's settings file.
#include "service/StateFile.h"

#include "service/PrivateFile.h"
#include "service/Text.h"

#include <fstream>
#include <sstream>

namespace pondwick::service {

// A missing file gives nullopt, and so does any line without '='. So does a value that fails to
// decode for name, max_peers, adapter or key. A field that appears twice keeps its last value.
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
        // A blank line has no '=' either, so one in the middle of the file rejects it.
        if (eq == std::string::npos) {
            return std::nullopt;
        }
        const std::string field = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (field == "name") {
            auto bytes = HexDecode(value);
            // A name longer than 32 bytes rejects the whole file.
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
            // Any value other than "1" reads as disabled; likewise any key_type other than
            // "passphrase" reads as binary.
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
    // Without an adapter line the file is unusable, and the caller starts fresh.
    if (!sawAdapter) {
        return std::nullopt;
    }
    return settings;
}

bool SaveSettings(const std::string& path, const PersistentSettings& settings) {
    // Name and key are hex, so bytes such as '=' or a newline cannot break the one-field-a-line
    // form.
    std::ostringstream text;
    text << "name=" << HexEncode(settings.name) << '\n'
         << "max_peers=" << settings.maxPeers << '\n'
         << "enabled=" << (settings.enabled ? 1 : 0) << '\n'
         << "adapter=" << GuidToString(settings.adapterGuid) << '\n'
         << "key=" << HexEncode(settings.key) << '\n'
         << "key_type=" << (settings.keyIsPassphrase ? "passphrase" : "binary") << '\n';
    // The file holds the key, and a crash must leave the old settings or the new ones.
    return WritePrivateFile(path, text.str(), true);
}

} // namespace pondwick::service
