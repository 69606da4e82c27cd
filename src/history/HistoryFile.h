// Where the device history lives, and making a place for it that only its user can read. Only portable
// declarations live here.
#pragma once

#include <string>

namespace pondwick::history {

// The file's place by the system's rules for a user's data (see DeviceHistory::DefaultPath).
std::string DefaultHistoryPath();

// Makes each missing folder above `path` (0700) and the file itself when it is missing (empty, 0600), so that
// the database never makes a file others can read. What exists already is left as it is. Returns false with
// `error` set to one sentence when it cannot.
bool PrepareHistoryFile(const std::string& path, std::string& error);

} // namespace pondwick::history
