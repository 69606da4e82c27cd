// The activity log: one timestamped line per event, passed to the debug output.
#include "app/PondwickDlg.h"
#include "platform/os/clock.h"
#include "platform/os/debug.h"
#include "platform/os/strsafe.h"

#include <ctime>

namespace {

enum class Field { Month, Day, Year, Hour, Minute, Second };

// One field of the instant's local breakdown; a breakdown that fails gives 0 for the date fields and -1 for
// the time fields.
int LocalField(__time64_t instant, Field field) {
    std::tm local{};
    const bool ok = _localtime64_s(&local, &instant) == 0;
    switch (field) {
    case Field::Month:
        return ok ? local.tm_mon + 1 : 0;
    case Field::Day:
        return ok ? local.tm_mday : 0;
    case Field::Year:
        return ok ? local.tm_year + 1900 : 0;
    case Field::Hour:
        return ok ? local.tm_hour : -1;
    case Field::Minute:
        return ok ? local.tm_min : -1;
    case Field::Second:
        return ok ? local.tm_sec : -1;
    }
    return 0;
}

} // namespace

void CPondwickDlg::LogActivity(LPCWSTR text) {
    WCHAR line[1024];
    const __time64_t now = _time64(nullptr);
    // A line longer than the buffer is cut; the log goes on.
    StringCchPrintfW(line, 1024, TEXT("[%02d/%02d/%04d:%02d:%2d:%02d] %ws"), LocalField(now, Field::Month),
                     LocalField(now, Field::Day), LocalField(now, Field::Year), LocalField(now, Field::Hour),
                     LocalField(now, Field::Minute), LocalField(now, Field::Second),
                     text != nullptr ? text : TEXT(""));
    OutputDebugStringW(line);
}
