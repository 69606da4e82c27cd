// Calendar time and its local breakdown as the C run time offers them. Only portable code lives here.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

#ifdef _WIN32
#include <time.h>
#else
using __time64_t = std::int64_t;

// Seconds since 1970-01-01 UTC; also stored through `timer` when it is not null.
__time64_t _time64(__time64_t* timer);
// Breaks the time down in the local time zone. Returns 0 on success, an errno value on failure (the record is
// then filled with -1 in every field).
int _localtime64_s(std::tm* result, const __time64_t* time);

namespace pondwick::os {

// For tests: a fixed calendar time for _time64, or nullopt for the real clock.
void SetFixedTime(std::optional<__time64_t> time);
// For tests: makes every _localtime64_s fail while set.
void SetLocalTimeFailure(bool fail);

} // namespace pondwick::os
#endif
