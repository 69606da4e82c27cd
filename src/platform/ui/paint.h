// Painting: the paint device context, icons drawn on it, and the metrics drawing relies on. Only portable
// code lives here.
#pragma once

#include "platform/ui/wnd.h"

namespace pondwick::ui::detail {
class PaintContext;
}

// Begins painting the window on construction and ends on destruction. Outside the toolkit's paint of that
// window it paints nothing, and its drawing calls do nothing.
class CPaintDC {
public:
    explicit CPaintDC(CWnd* window);
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;
    ~CPaintDC();

    HDC GetSafeHdc() const;
    BOOL DrawIcon(int x, int y, HICON icon);

private:
    pondwick::ui::detail::PaintContext* m_context; // owned
};

#ifndef _WIN32
// On Windows the system's own call.
int GetSystemMetrics(int index);
#endif
