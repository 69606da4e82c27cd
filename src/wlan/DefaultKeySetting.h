// The manager's one setting: the key it installs when the service holds none that can be shown.
#pragma once

#include <string>

inline constexpr char16_t kShippedDefaultKey[] = u"SoftApDefault98760";

// The environment variable PONDWICK_DEFAULT_KEY when set, otherwise the line "default_key=..." of the
// optional file $XDG_CONFIG_HOME/pondwick/pondwick.conf (~/.config when XDG_CONFIG_HOME is unset), which
// the program only reads. A configured value outside 8 to 63 characters gives the shipped value.
std::u16string GetDefaultKeySetting();
