// The program's own settings outside its code: the config file the platform layer reads. Only portable
// declarations live here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pondwick::os {

// $XDG_CONFIG_HOME/pondwick/pondwick.conf, or $HOME/.config/pondwick/pondwick.conf when XDG_CONFIG_HOME is
// unset or empty; empty when neither is set.
std::string ConfigFilePath();

// The value of the first "<name>=<value>" line of the config file (a trailing CR dropped); nothing when the
// file or the line is missing.
std::optional<std::string> ReadConfigSetting(std::string_view name);

} // namespace pondwick::os
