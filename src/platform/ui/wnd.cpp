// Window wrappers: what every toolkit shares, from message routing to data exchange. Only portable code lives
// here; what asks the toolkit is in its edge's wnd.cpp.
#include "platform/ui/wnd.h"

#include "platform/ui/data_exchange.h"
#include "platform/ui/edge.h"
#include "platform/ui/wait_cursor.h"

#include <memory>
#include <vector>

void CWnd::Invalidate(BOOL erase) {
    // A null rectangle invalidates the whole client area.
    InvalidateRect(nullptr, erase);
}

void CWnd::SetIcon(HICON icon, BOOL big) {
    SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_hWnd != nullptr ? PostMessageW(m_hWnd, message, wParam, lParam) : FALSE;
}

int CWnd::MessageBox(LPCWSTR text, LPCWSTR caption, UINT type) {
    return pondwick::ui::detail::ShowMessageBox(m_hWnd, text, caption, type);
}

namespace {
// The wait cursors this window thread has begun through the Begin/End pairs.
thread_local std::vector<std::unique_ptr<CWaitCursor>> t_waitCursors;
} // namespace

// The cursors form a stack for each thread. Each Begin pushes one, each End destroys the newest,
// and an End with none left is ignored.
void CWnd::BeginWaitCursor() {
    t_waitCursors.push_back(std::make_unique<CWaitCursor>());
}

void CWnd::EndWaitCursor() {
    if (!t_waitCursors.empty()) {
        t_waitCursors.pop_back();
    }
}

void CWnd::RestoreWaitCursor() {
    if (!t_waitCursors.empty()) {
        t_waitCursors.back()->Restore();
    }
}

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    CDataExchange exchange(this, saveAndValidate);
    DoDataExchange(&exchange);
    // Failure is whatever the exchange recorded while DoDataExchange ran.
    return exchange.Failed() ? FALSE : TRUE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The message being handled is saved and restored around the handling, because a handler that
    // sends another message re-enters WindowProc. Without the restore, Default() in the outer
    // handler would replay the inner message.
    const CurrentMessage saved = m_current;
    m_current = {message, wParam, lParam};
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) {
        result = DefWindowProc(message, wParam, lParam);
    }
    m_current = saved;
    return result;
}

// The base map handles nothing, so every message reaches DefWindowProc.
BOOL CWnd::OnWndMsg(UINT, WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

LRESULT CWnd::Default() {
    return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam);
}

void CWnd::OnSysCommand(UINT, LPARAM) {
    Default();
}

void CWnd::OnPaint() {
    Default();
}

void CWnd::OnClose() {
    Default();
}

LRESULT DispatchToWindow(CWnd& window, UINT message, WPARAM wParam, LPARAM lParam) {
    return window.WindowProc(message, wParam, lParam);
}
