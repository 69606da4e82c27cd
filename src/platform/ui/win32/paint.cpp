// Painting through the system's paint device context. Windows code lives here.
#include "platform/ui/paint.h"

#include "platform/ui/win32/system_headers.h"

namespace pondwick::ui::detail {

// Window, paint record and device context shared by the constructor's BeginPaint and the
// destructor's EndPaint.
class PaintContext {
public:
    HWND window = nullptr;
    PAINTSTRUCT paint{};
    HDC dc = nullptr;
};

} // namespace pondwick::ui::detail

CPaintDC::CPaintDC(CWnd* window) : m_context(new pondwick::ui::detail::PaintContext) {
    // A null wrapper or one without a window leaves dc null, so later calls draw nothing.
    m_context->window = window != nullptr ? window->GetSafeHwnd() : nullptr;
    if (m_context->window != nullptr) {
        m_context->dc = BeginPaint(m_context->window, &m_context->paint);
    }
}

CPaintDC::~CPaintDC() {
    // EndPaint runs only when BeginPaint gave a device context.
    if (m_context->dc != nullptr) {
        EndPaint(m_context->window, &m_context->paint);
    }
    delete m_context;
}

HDC CPaintDC::GetSafeHdc() const {
    return m_context->dc;
}

BOOL CPaintDC::DrawIcon(int x, int y, HICON icon) {
    // Returns FALSE without drawing when there is no device context or no icon.
    return m_context->dc != nullptr && icon != nullptr ? ::DrawIcon(m_context->dc, x, y, icon) : FALSE;
}
