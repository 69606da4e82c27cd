#include "wlan/DefaultKeySetting.h"

#include "platform/os/codepage.h"
#include "platform/os/debug.h"
#include "platform/os/environment.h"
#include "platform/os/handle.h"
#include "platform/os/private_setting.h"
#include "platform/os/random.h"
#include "platform/win/errors.h"
#include "wlan/AnsiText.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>

namespace {

constexpr std::string_view kReadableAlphabet = "23456789abcdefghjkmnpqrstuvwxyz";
static_assert(kReadableAlphabet.size() == 31);

// The service counts a key in bytes of the ANSI code page and refuses a character the page lacks; a key it
// would refuse is no key at all.
bool IsInstallable(const WString& key) {
    const int bytes = key.empty() ? 0
                                  : WideToAnsi(GetACP(), key.c_str(), static_cast<int>(key.size()), nullptr,
                                               0, UnmappableText::Refuse);
    return bytes >= 8 && bytes <= 63;
}

// Only a key this program wrote is taken back: the readable form, nothing else.
bool IsGeneratedForm(std::string_view key) {
    if (key.size() != 19) {
        return false;
    }
    for (std::size_t i = 0; i < key.size(); ++i) {
        const bool separator = i % 5 == 4;
        if (separator ? key[i] != '-' : kReadableAlphabet.find(key[i]) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

void Log(const std::string& text) {
    OutputDebugStringA(("default key: " + text + "\n").c_str());
}

WString ThisComputersKey() {
    if (std::optional<std::string> kept = pondwick::os::ReadPrivateSetting(kGeneratedKeyFile)) {
        while (!kept->empty() && (kept->back() == '\n' || kept->back() == '\r')) {
            kept->pop_back();
        }
        if (IsGeneratedForm(*kept)) {
            return pondwick::os::Utf8ToUtf16(*kept);
        }
        Log("the kept key is not one this program made; making a new one");
    }
    const std::string key = GenerateReadableKey();
    if (key.empty()) {
        const DWORD error = GetLastError();
        Log("the system's random source failed (error " + std::to_string(error) + "); no key installed");
        SetLastError(error);
        return {};
    }
    // The service keeps the key it is given either way; the file only spares the user a new key when the
    // service later loses it, so a failed write costs nothing more than that.
    if (!pondwick::os::WritePrivateSetting(kGeneratedKeyFile, key + "\n")) {
        Log("could not keep the generated key (error " + std::to_string(GetLastError()) + ")");
    }
    return pondwick::os::Utf8ToUtf16(key);
}

} // namespace

std::string GenerateReadableKey() {
    constexpr std::size_t kCharacters = 16;
    // Bytes of 248 and above are dropped so that every character is equally likely (248 = 8 * 31). 64 bytes
    // almost always give 16 characters; a few more rounds are allowed before giving up.
    std::string characters;
    for (int round = 0; round < 8 && characters.size() < kCharacters; ++round) {
        unsigned char bytes[64];
        if (!pondwick::os::FillRandom(bytes, sizeof bytes)) {
            return {};
        }
        for (const unsigned char byte : bytes) {
            if (byte < 248 && characters.size() < kCharacters) {
                characters += kReadableAlphabet[byte % kReadableAlphabet.size()];
            }
        }
        std::fill(std::begin(bytes), std::end(bytes), 0);
    }
    if (characters.size() < kCharacters) {
        SetLastError(ERROR_GEN_FAILURE);
        return {};
    }
    std::string key;
    for (std::size_t i = 0; i < kCharacters; ++i) {
        if (i > 0 && i % 4 == 0) {
            key += '-';
        }
        key += characters[i];
    }
    return key;
}

WString GetDefaultKeySetting() {
    std::optional<std::string> configured;
    if (const char* fromEnvironment = std::getenv("PONDWICK_DEFAULT_KEY"); fromEnvironment != nullptr) {
        configured = fromEnvironment;
    } else {
        configured = pondwick::os::ReadConfigSetting("default_key");
    }
    if (configured) {
        WString key = pondwick::os::Utf8ToUtf16(*configured);
        if (IsInstallable(key)) {
            return key;
        }
        Log("the configured default key is not 8 to 63 bytes in the code page; using this computer's own");
    }
    return ThisComputersKey();
}
