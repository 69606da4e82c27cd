// Window wrappers over the system's windows: the calls that ask the system. Windows code lives here.
#include "platform/ui/wnd.h"

#include "platform/ui/win32/peer.h"

using pondwick::ui::detail::DialogPeer;
using pondwick::ui::detail::WidgetPeer;

namespace {

// The framework's wrapper of a window of one of its dialogs, or null.
CWnd* WrapperOf(HWND window) {
    // Returns null for a null window and for any window outside the framework's dialogs; the
    // dialog's own window maps to the dialog's wrapper, and any other window in it maps to its
    // control's wrapper, or null when no control wrapper is found.
    DialogPeer* dialog = window != nullptr ? DialogPeer::Containing(window) : nullptr;
    if (dialog == nullptr) {
        return nullptr;
    }
    if (dialog->Hwnd() == window) {
        return &dialog->GenericWrapper();
    }
    WidgetPeer* control = dialog->Control(window);
    return control != nullptr ? &control->GenericWrapper() : nullptr;
}

} // namespace

// Detaching tells the peer this wrapper is going away, so the peer does not go on holding a
// reference to a destroyed object.
CWnd::~CWnd() {
    if (m_peer != nullptr) {
        m_peer->Detach(*this);
    }
}

void CWnd::SetWindowText(const CString& text) {
    if (m_hWnd != nullptr) {
        SetWindowTextW(m_hWnd, text.c_str());
    }
}

void CWnd::GetWindowText(CString& text) const {
    text.clear();
    if (m_hWnd == nullptr) {
        return;
    }
    // The buffer gets one extra unit for the terminator GetWindowTextW writes, and is then cut to
    // the count actually copied. For "Hi": length 2, buffer 3, copied 2, final size 2. A failed
    // copy (0) leaves the text empty.
    const int length = GetWindowTextLengthW(m_hWnd);
    text.resize(static_cast<std::size_t>(length) + 1);
    const int copied = GetWindowTextW(m_hWnd, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
}

int CWnd::GetWindowTextLength() const {
    return m_hWnd != nullptr ? GetWindowTextLengthW(m_hWnd) : 0;
}

BOOL CWnd::EnableWindow(BOOL enable) {
    return m_hWnd != nullptr ? ::EnableWindow(m_hWnd, enable) : FALSE;
}

BOOL CWnd::IsWindowEnabled() const {
    return m_hWnd != nullptr ? ::IsWindowEnabled(m_hWnd) : FALSE;
}

BOOL CWnd::ShowWindow(int command) {
    return m_hWnd != nullptr ? ::ShowWindow(m_hWnd, command) : FALSE;
}

BOOL CWnd::IsWindowVisible() const {
    return m_hWnd != nullptr ? ::IsWindowVisible(m_hWnd) : FALSE;
}

BOOL CWnd::IsIconic() const {
    return m_hWnd != nullptr ? ::IsIconic(m_hWnd) : FALSE;
}

// The result is the wrapper of the window that lost the focus, so it is null whenever that window
// is not one of the framework's dialogs or controls, even though some window had the focus.
CWnd* CWnd::SetFocus() {
    if (m_hWnd == nullptr) {
        return nullptr;
    }
    return WrapperOf(::SetFocus(m_hWnd));
}

CWnd* CWnd::GetFocus() {
    return WrapperOf(::GetFocus());
}

DWORD CWnd::GetStyle() const {
    // The style is read as a signed LONG and returned as DWORD bit flags.
    return m_hWnd != nullptr ? static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_STYLE)) : 0;
}

int CWnd::GetDlgCtrlID() const {
    return m_hWnd != nullptr ? ::GetDlgCtrlID(m_hWnd) : 0;
}

void CWnd::InvalidateRect(const RECT* rect, BOOL erase) {
    if (m_hWnd != nullptr) {
        ::InvalidateRect(m_hWnd, rect, erase);
    }
}

// GetWindowRect measures the outer frame, so the size grows from the current outer size.
// SWP_NOMOVE makes the 0, 0 position be ignored. Example: a 200×100 window with GrowWindow(10, -5)
// becomes 210×95.
void CWnd::GrowWindow(int dx, int dy) {
    RECT rect{};
    if (m_hWnd != nullptr && ::GetWindowRect(m_hWnd, &rect)) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, rect.right - rect.left + dx, rect.bottom - rect.top + dy,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CWnd::GetClientRect(RECT* rect) const {
    if (rect == nullptr) {
        return;
    }
    *rect = RECT{0, 0, 0, 0};
    if (m_hWnd != nullptr) {
        ::GetClientRect(m_hWnd, rect);
    }
}

void CWnd::ClientToScreen(RECT* rect) const {
    if (rect != nullptr && m_hWnd != nullptr) {
        // The RECT is mapped as two POINTs, (left, top) and (right, bottom). A null destination
        // window means screen coordinates.
        MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(rect), 2);
    }
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_hWnd != nullptr ? SendMessageW(m_hWnd, message, wParam, lParam) : 0;
}

CWnd* CWnd::GetDlgItem(int id) const {
    DialogPeer* dialog = m_hWnd != nullptr ? DialogPeer::FromHwnd(m_hWnd) : nullptr;
    WidgetPeer* control = dialog != nullptr ? dialog->ControlById(id) : nullptr;
    return control != nullptr ? &control->GenericWrapper() : nullptr;
}

CMenu* CWnd::GetSystemMenu(BOOL) {
    DialogPeer* dialog = m_hWnd != nullptr ? DialogPeer::FromHwnd(m_hWnd) : nullptr;
    return dialog != nullptr ? dialog->SystemMenu() : nullptr;
}

// Only timers without a callback are created. Id 0 is refused because 0 is also the failure
// result, and without a callback the system delivers WM_TIMER with `id` to this window.
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void* procedure) {
    if (m_hWnd == nullptr || procedure != nullptr || id == 0) {
        return 0;
    }
    return ::SetTimer(m_hWnd, id, elapseMs, nullptr);
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    return m_hWnd != nullptr ? ::KillTimer(m_hWnd, id) : FALSE;
}

// When no dialog peer is found for this window, the message gets no default handling and the
// result is 0.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    DialogPeer* dialog = m_hWnd != nullptr ? DialogPeer::FromHwnd(m_hWnd) : nullptr;
    return dialog != nullptr ? dialog->CallDefault(message, wParam, lParam) : 0;
}
