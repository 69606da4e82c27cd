// The wait cursor shown while the window thread is busy. Only portable code lives here.
#pragma once

// Shows the wait cursor for its lifetime; nested uses stack.
class CWaitCursor {
public:
    CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    ~CWaitCursor();
    void Restore();
};

namespace pondwick::ui {
// For tests: how many wait cursors are in force.
int WaitCursorDepth();
} // namespace pondwick::ui
