#include "wlan/DefaultKeySetting.h"

#include "platform/os/codepage.h"
#include "platform/os/environment.h"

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
    BOOL usedDefault = FALSE;
    const int bytes =
        key.empty() ? 0
                    : WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, key.c_str(),
                                          static_cast<int>(key.size()), nullptr, 0, nullptr, &usedDefault);
    if (bytes < 8 || bytes > 63 || usedDefault) {
        return kShippedDefaultKey;
    }
    return key;
}
