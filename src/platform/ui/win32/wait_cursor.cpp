// The wait cursor through the system's cursor. Windows code lives here.
#include "platform/ui/wait_cursor.h"

#include "platform/ui/win32/system_headers.h"

namespace {
int g_depth = 0;              // window thread only
HCURSOR g_restored = nullptr; // window thread only: the cursor before the outermost wait cursor
} // namespace

CWaitCursor::CWaitCursor() {
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    if (g_depth++ == 0) {
        g_restored = previous;
    }
}

CWaitCursor::~CWaitCursor() {
    if (--g_depth == 0) {
        SetCursor(g_restored != nullptr ? g_restored : LoadCursorW(nullptr, IDC_ARROW));
    }
}

// After a modal box the cursor may have changed; put the wait cursor back.
void CWaitCursor::Restore() {
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

namespace pondwick::ui {
int WaitCursorDepth() {
    return g_depth;
}
} // namespace pondwick::ui
