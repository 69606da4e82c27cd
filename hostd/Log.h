// The service's log: one line a message on stderr, which the journal keeps. Nothing secret goes in.
#pragma once

namespace pondwick::hostd {

[[gnu::format(printf, 1, 2)]] void Log(const char* format, ...);

} // namespace pondwick::hostd
