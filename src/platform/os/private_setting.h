// Small settings the program makes itself and keeps per user, private to that user (a generated key among
// them). Only portable declarations live here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pondwick::os {

// The user's own folder for them: $XDG_CONFIG_HOME/pondwick ($HOME/.config/pondwick when XDG_CONFIG_HOME is
// unset or empty) on Linux, %LOCALAPPDATA%\pondwick on Windows; empty when none can be named.
std::string PrivateSettingsFolder();

// The whole text of the file `name` in that folder; nothing when it is missing or cannot be read.
std::optional<std::string> ReadPrivateSetting(std::string_view name);

// Replaces the file `name` in that folder whole with `text`, creating the folder when missing (0700 on
// POSIX; the file 0600). Returns false, with the last error set, when it could not.
bool WritePrivateSetting(std::string_view name, std::string_view text);

} // namespace pondwick::os
