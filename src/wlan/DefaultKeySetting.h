// The manager's one setting: the key it installs when the service holds none that can be shown.
#pragma once

#include "platform/win/types.h"

#include <string>
#include <string_view>

// The file, in the user's private settings folder, that keeps the key generated for this computer.
inline constexpr char kGeneratedKeyFile[] = "default-key";

// The environment variable PONDWICK_DEFAULT_KEY when set, otherwise the line "default_key=..." of the
// optional file $XDG_CONFIG_HOME/pondwick/pondwick.conf (~/.config when XDG_CONFIG_HOME is unset), which
// the program only reads. When neither is set, or the configured value is not 8 to 63 bytes in the ANSI code
// page or has a character the page lacks: the key generated once for this computer and kept in the private
// file kGeneratedKeyFile, made on first need. Empty, with the last error set and the cause logged, when no
// key can be had at all (the system's random source failed): never a key known beforehand.
WString GetDefaultKeySetting();

// A new passphrase from the system's random source: 4 groups of 4 characters joined by '-', each from 31
// letters and digits that cannot be taken for one another (no 0/o, 1/l/i), about 79 bits. Empty, with the
// last error set, when the source fails.
std::string GenerateReadableKey();
