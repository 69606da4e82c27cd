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
    if (key.size() < 8 || key.size() > 63) {
        return kShippedDefaultKey;
    }
    return key;
}
