// Painting through the toolkit's painter. Qt code lives here.
#include "platform/ui/paint.h"

#include "platform/ui/qt/dialog_peer.h"
#include "platform/ui/qt/icon.h"

#include <QPainter>

namespace pondwick::ui::detail {

// The painter of the window being painted, or none outside its paint.
class PaintContext {
public:
    // Copied once, when the CPaintDC is built. It stays null when the window is not a DialogPeer,
    // or when that peer is not painting.
    QPainter* painter = nullptr;
};

} // namespace pondwick::ui::detail

// Only a DialogPeer carries a painter. For any other handle the painter stays null, and DrawIcon
// then returns FALSE.
CPaintDC::CPaintDC(CWnd* window) : m_context(new pondwick::ui::detail::PaintContext) {
    HWND handle = window != nullptr ? window->GetSafeHwnd() : nullptr;
    auto* peer = handle != nullptr ? dynamic_cast<pondwick::ui::detail::DialogPeer*>(
                                         pondwick::ui::detail::WidgetPeer::FromHwnd(handle))
                                   : nullptr;
    if (peer != nullptr) {
        m_context->painter = peer->painter;
    }
}

CPaintDC::~CPaintDC() {
    delete m_context;
}

HDC CPaintDC::GetSafeHdc() const {
    // The device context handle is the painter pointer itself, so it is null outside a paint.
    return reinterpret_cast<HDC>(m_context->painter);
}

BOOL CPaintDC::DrawIcon(int x, int y, HICON icon) {
    if (m_context->painter == nullptr || icon == nullptr) {
        return FALSE;
    }
    // The icon is always drawn at 32 by 32. QIcon picks or scales one of the pixmaps the handle
    // holds.
    const int size = GetSystemMetrics(SM_CXICON);
    m_context->painter->drawPixmap(x, y, icon->icon.pixmap(size, size));
    return TRUE;
}

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    default:
        return 0;
    }
}
