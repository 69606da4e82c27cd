// Window wrappers over their toolkit peers. Qt code lives here.
#include "platform/ui/wnd.h"

#include "platform/ui/data_exchange.h"
#include "platform/ui/message_box.h"
#include "platform/ui/qt/dialog_peer.h"
#include "platform/ui/wait_cursor.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFrame>
#include <QScrollBar>
#include <QWidget>

using pondwick::ui::detail::DialogPeer;
using pondwick::ui::detail::WidgetPeer;

CWnd::~CWnd() {
    if (m_peer != nullptr) {
        m_peer->Detach(*this);
    }
}

void CWnd::SetWindowText(const CString& text) {
    if (m_peer == nullptr) {
        return;
    }
    if (auto* dialog = dynamic_cast<DialogPeer*>(m_peer); dialog != nullptr) {
        dialog->Widget()->setWindowTitle(pondwick::ui::detail::ToQString(text));
        return;
    }
    m_peer->SetText(text);
}

void CWnd::GetWindowText(CString& text) const {
    text.clear();
    if (m_peer == nullptr) {
        return;
    }
    if (auto* dialog = dynamic_cast<DialogPeer*>(m_peer); dialog != nullptr) {
        text = pondwick::ui::detail::FromQString(dialog->Widget()->windowTitle());
        return;
    }
    text = m_peer->Text();
}

int CWnd::GetWindowTextLength() const {
    CString text;
    GetWindowText(text);
    return static_cast<int>(text.size());
}

BOOL CWnd::EnableWindow(BOOL enable) {
    QWidget* widget = m_peer != nullptr ? m_peer->Widget() : nullptr;
    if (widget == nullptr) {
        return FALSE;
    }
    const bool wasDisabled = !widget->isEnabled();
    widget->setEnabled(enable != FALSE);
    return wasDisabled ? TRUE : FALSE;
}

BOOL CWnd::IsWindowEnabled() const {
    QWidget* widget = m_peer != nullptr ? m_peer->Widget() : nullptr;
    return widget != nullptr && widget->isEnabled() ? TRUE : FALSE;
}

BOOL CWnd::ShowWindow(int command) {
    QWidget* widget = m_peer != nullptr ? m_peer->Widget() : nullptr;
    if (widget == nullptr) {
        return FALSE;
    }
    const bool wasVisible = !widget->isHidden();
    switch (command) {
    case SW_HIDE:
        widget->hide();
        break;
    case SW_MINIMIZE:
        widget->showMinimized();
        break;
    case SW_RESTORE:
        widget->showNormal();
        break;
    default:
        widget->show();
        break;
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL CWnd::IsWindowVisible() const {
    QWidget* widget = m_peer != nullptr ? m_peer->Widget() : nullptr;
    return widget != nullptr && !widget->isHidden() ? TRUE : FALSE;
}

BOOL CWnd::IsIconic() const {
    QWidget* widget = m_peer != nullptr ? m_peer->Widget() : nullptr;
    return widget != nullptr && widget->isMinimized() ? TRUE : FALSE;
}

CWnd* CWnd::SetFocus() {
    CWnd* previous = GetFocus();
    if (QWidget* widget = m_peer != nullptr ? m_peer->Widget() : nullptr; widget != nullptr) {
        widget->setFocus(Qt::OtherFocusReason);
    }
    return previous;
}

CWnd* CWnd::GetFocus() {
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr) {
        if (QWidget* active = QApplication::activeWindow(); active != nullptr) {
            focused = active->focusWidget();
        }
    }
    WidgetPeer* peer = focused != nullptr ? WidgetPeer::FromWidget(focused) : nullptr;
    return peer != nullptr ? &peer->GenericWrapper() : nullptr;
}

DWORD CWnd::GetStyle() const {
    return m_peer != nullptr ? m_peer->Style() : 0;
}

int CWnd::GetDlgCtrlID() const {
    return m_peer != nullptr ? m_peer->Id() : 0;
}

void CWnd::Invalidate(BOOL erase) {
    InvalidateRect(nullptr, erase);
}

void CWnd::InvalidateRect(const RECT* rect, BOOL) {
    QWidget* widget = m_peer != nullptr ? m_peer->Widget() : nullptr;
    if (widget == nullptr) {
        return;
    }
    if (rect == nullptr) {
        widget->update();
    } else {
        widget->update(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
    }
}

void CWnd::GetClientRect(RECT* rect) const {
    if (rect == nullptr) {
        return;
    }
    *rect = RECT{};
    QWidget* widget = m_peer != nullptr ? m_peer->Widget() : nullptr;
    if (widget == nullptr) {
        return;
    }
    // The client area leaves out the border and the scroll bars, as a control's client rectangle does; a
    // list view's header stays inside it.
    QSize client = widget->size();
    if (const auto* frame = qobject_cast<const QFrame*>(widget); frame != nullptr) {
        client = frame->contentsRect().size();
    }
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(widget); area != nullptr) {
        if (area->verticalScrollBar()->isVisibleTo(widget)) {
            client.rwidth() -= area->verticalScrollBar()->width();
        }
        if (area->horizontalScrollBar()->isVisibleTo(widget)) {
            client.rheight() -= area->horizontalScrollBar()->height();
        }
    }
    rect->right = std::max(0, client.width());
    rect->bottom = std::max(0, client.height());
}

void CWnd::SetIcon(HICON icon, BOOL big) {
    SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_peer != nullptr ? m_peer->Send(message, wParam, lParam) : 0;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_hWnd != nullptr ? PostMessageW(m_hWnd, message, wParam, lParam) : FALSE;
}

CWnd* CWnd::GetDlgItem(int id) const {
    auto* dialog = dynamic_cast<DialogPeer*>(m_peer);
    WidgetPeer* control = dialog != nullptr ? dialog->Control(id) : nullptr;
    return control != nullptr ? &control->GenericWrapper() : nullptr;
}

CMenu* CWnd::GetSystemMenu(BOOL) {
    auto* dialog = dynamic_cast<DialogPeer*>(m_peer);
    return dialog != nullptr ? dialog->SystemMenu() : nullptr;
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void* procedure) {
    auto* dialog = dynamic_cast<DialogPeer*>(m_peer);
    if (dialog == nullptr || procedure != nullptr || id == 0) {
        return 0;
    }
    return dialog->StartTimer(id, elapseMs);
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    auto* dialog = dynamic_cast<DialogPeer*>(m_peer);
    return dialog != nullptr && dialog->StopTimer(id) ? TRUE : FALSE;
}

int CWnd::MessageBox(LPCWSTR text, LPCWSTR caption, UINT type) {
    return MessageBoxW(m_hWnd, text, caption, type);
}

namespace {
// The wait cursors this window thread has begun through the Begin/End pairs.
thread_local std::vector<std::unique_ptr<CWaitCursor>> t_waitCursors;
} // namespace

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
    return exchange.Failed() ? FALSE : TRUE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const CurrentMessage saved = m_current;
    m_current = {message, wParam, lParam};
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) {
        result = DefWindowProc(message, wParam, lParam);
    }
    m_current = saved;
    return result;
}

BOOL CWnd::OnWndMsg(UINT, WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

LRESULT CWnd::Default() {
    return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    auto* dialog = dynamic_cast<DialogPeer*>(m_peer);
    return dialog != nullptr ? dialog->DefaultProc(message, wParam, lParam) : 0;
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
