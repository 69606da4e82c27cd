// The wait cursor through the toolkit's override cursor. Qt code lives here.
#include "platform/ui/wait_cursor.h"

#include <QApplication>
#include <QCursor>

namespace {
int g_depth = 0; // window thread only
} // namespace

CWaitCursor::CWaitCursor() {
    ++g_depth;
    if (QApplication::instance() != nullptr) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
}

CWaitCursor::~CWaitCursor() {
    --g_depth;
    if (QApplication::instance() != nullptr) {
        QApplication::restoreOverrideCursor();
    }
}

// After a modal box the cursor may have changed; put the wait cursor back.
void CWaitCursor::Restore() {
    if (QApplication::instance() != nullptr) {
        QApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
    }
}

namespace pondwick::ui {
int WaitCursorDepth() {
    return g_depth;
}
} // namespace pondwick::ui
