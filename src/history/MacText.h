// A device's MAC address as the history file keeps it: "aa:bb:cc:dd:ee:ff", lower case, readable by anyone
// who opens the file with a database tool. Only portable code lives here.
#pragma once

#include "history/DeviceHistory.h"

#include <optional>
#include <string>
#include <string_view>

namespace pondwick::history {

std::string MacText(const MacAddress& mac);
// The address of exactly that form (either case); nothing for any other text.
std::optional<MacAddress> ParseMacText(std::string_view text);

} // namespace pondwick::history
