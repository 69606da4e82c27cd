// Replacing a small file of the user's own whole, so that a reader, or a start after a crash, finds either
// the old file or the new one and never half of one. Every state and settings file of the services and of the
// simulated machine is written this way.
#pragma once

#include <string>
#include <string_view>

namespace pondwick::service {

struct WriteFailure {
    // What failed: making the temporary file, writing it (or flushing and closing it), or moving it over
    // the old file.
    enum class Step { Create, Write, Replace };
    Step step;
    // The system's code for it: errno on POSIX, GetLastError() on Windows.
    unsigned long code;
};

// Writes `text` to "<path>.new", private to the user (created anew with mode 0600 on POSIX, never through a
// link; on Windows it takes the access of its folder), and renames it over `path`. `durable` also has the
// system put the new file on disk before the rename. The temporary file is removed when anything fails.
// Returns false, and says what failed in `*failure` when it is given, when it could not.
bool WritePrivateFile(const std::string& path, std::string_view text, bool durable = false,
                      WriteFailure* failure = nullptr);

} // namespace pondwick::service
