// Window wrappers over their toolkit peers: the calls that ask the toolkit. Qt code lives here.
#include "platform/ui/wnd.h"

#include "platform/ui/qt/dialog_peer.h"

#include <algorithm>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFrame>
#include <QScrollBar>
#include <QWidget>

using pondwick::ui::detail::DialogPeer;
using pondwick::ui::detail::WidgetPeer;

// A wrapper that has a peer detaches from it when destroyed. One that never had a peer has nothing
// to undo.
CWnd::~CWnd() {
    if (m_peer != nullptr) {
        m_peer->Detach(*this);
    }
}

void CWnd::SetWindowText(const CString& text) {
    if (m_peer == nullptr) {
        return;
    }
    // A dialog's text is its window title, which the toolkit widget holds. Any other peer keeps
    // its own text through SetText and Text.
    if (auto* dialog = dynamic_cast<DialogPeer*>(m_peer); dialog != nullptr) {
        dialog->Widget()->setWindowTitle(pondwick::ui::detail::ToQString(text));
        return;
    }
    m_peer->SetText(text);
}

void CWnd::GetWindowText(CString& text) const {
    // The text is cleared first, so a wrapper without a peer reads back an empty string.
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
    // The length counts the UTF-16 code units that GetWindowText returns. A dialog titled "Ok"
    // gives 2.
    return static_cast<int>(text.size());
}

BOOL CWnd::EnableWindow(BOOL enable) {
    QWidget* widget = m_peer != nullptr ? m_peer->Widget() : nullptr;
    if (widget == nullptr) {
        return FALSE;
    }
    // The result is whether the window was disabled before the call, not whether the call worked.
    // Disabling an enabled widget returns FALSE, and enabling a disabled one returns TRUE.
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
    // The result is the state before the call. isHidden, unlike isVisible, treats a child as shown
    // when only its window is hidden. Commands other than hide, minimize and restore, such as
    // SW_SHOW, just show the widget.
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
    // The focus is read before it moves, so the caller gets the wrapper that had it, or nullptr.
    CWnd* previous = GetFocus();
    if (QWidget* widget = m_peer != nullptr ? m_peer->Widget() : nullptr; widget != nullptr) {
        widget->setFocus(Qt::OtherFocusReason);
    }
    return previous;
}

CWnd* CWnd::GetFocus() {
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr) {
        // With no application focus widget, the active window's own focus child is used instead. A
        // widget with no peer gives nullptr.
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

// The erase flag is ignored. RECT's right and bottom are exclusive, so {10, 20, 30, 25} repaints a
// 20-by-5 area at (10, 20).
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

void CWnd::GrowWindow(int dx, int dy) {
    if (QWidget* widget = m_peer != nullptr ? m_peer->Widget() : nullptr; widget != nullptr) {
        // Negative deltas shrink the window.
        const QSize size = widget->size() + QSize(dx, dy);
        // A window of fixed size keeps a fixed size, the new one.
        if (widget->minimumSize() == widget->maximumSize()) {
            widget->setFixedSize(size);
        } else {
            widget->resize(size);
        }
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
    // Clamped so that scroll bars larger than the contents cannot give a negative size.
    rect->right = std::max(0, client.width());
    rect->bottom = std::max(0, client.height());
}

void CWnd::ClientToScreen(RECT* rect) const {
    QWidget* widget = m_peer != nullptr ? m_peer->Widget() : nullptr;
    if (rect == nullptr || widget == nullptr) {
        return;
    }
    // The rectangle moves by the screen position of the client origin. For a frame that origin is
    // the top left of its contents inside the border, matching GetClientRect.
    const auto* frame = qobject_cast<const QFrame*>(widget);
    const QPoint origin = widget->mapToGlobal(frame != nullptr ? frame->contentsRect().topLeft() : QPoint());
    rect->left += origin.x();
    rect->right += origin.x();
    rect->top += origin.y();
    rect->bottom += origin.y();
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Without a peer nothing is delivered and the result is 0.
    return m_peer != nullptr ? m_peer->Send(message, wParam, lParam) : 0;
}

CWnd* CWnd::GetDlgItem(int id) const {
    // Only a dialog peer finds controls by id. Any other window, or an unknown id, gives nullptr.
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
    // Only dialogs run timers, and only with a nonzero id and no callback procedure. Any other
    // request returns 0, which means failure.
    if (dialog == nullptr || procedure != nullptr || id == 0) {
        return 0;
    }
    return dialog->StartTimer(id, elapseMs);
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    auto* dialog = dynamic_cast<DialogPeer*>(m_peer);
    // FALSE for windows that are not dialogs, and whenever the dialog's StopTimer reports false.
    return dialog != nullptr && dialog->StopTimer(id) ? TRUE : FALSE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Only dialogs have default handling; other windows return 0.
    auto* dialog = dynamic_cast<DialogPeer*>(m_peer);
    return dialog != nullptr ? dialog->DefaultProc(message, wParam, lParam) : 0;
}
