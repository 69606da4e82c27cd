#include "wlan/DefaultKeySetting.h"

#include "platform/os/codepage.h"
#include "platform/os/environment.h"
#include "wlan/AnsiText.h"

#include <cstdlib>
#include <optional>

WString GetDefaultKeySetting() {
    std::optional<std::string> configured;
    if (const char* fromEnvironment = std::getenv("PONDWICK_DEFAULT_KEY"); fromEnvironment != nullptr) {
        configured = fromEnvironment;
    } else {
        configured = pondwick::os::ReadConfigSetting("default_key");
    }
    if (!configured) {
        return kShippedDefaultKey;
    }
    WString key = pondwick::os::Utf8ToUtf16(*configured);
    // The service counts a key in bytes of the ANSI code page and refuses a character the page lacks; a
    // setting it would refuse must not leave it without any key, so such a setting gives the shipped one.
    const int bytes = key.empty() ? 0
                                  : WideToAnsi(GetACP(), key.c_str(), static_cast<int>(key.size()), nullptr,
                                               0, UnmappableText::Refuse);
    if (bytes < 8 || bytes > 63) {
        return kShippedDefaultKey;
    }
    return key;
}
