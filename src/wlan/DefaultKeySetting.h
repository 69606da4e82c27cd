// The manager's one setting: the key it installs when the service holds none that can be shown.
#pragma once

#include "platform/win/types.h"

#include <string>

inline constexpr WCHAR kShippedDefaultKey[] = TEXT("SoftApDefault98760");

// The environment variable PONDWICK_DEFAULT_KEY when set, otherwise the line "default_key=..." of the
// optional file $XDG_CONFIG_HOME/pondwick/pondwick.conf (~/.config when XDG_CONFIG_HOME is unset), which
// the program only reads. A configured value that is not 8 to 63 bytes in the ANSI code page, or has a
// character the page lacks, gives the shipped value.
WString GetDefaultKeySetting();
