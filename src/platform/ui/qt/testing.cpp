// Driving dialogs in tests through the toolkit. Qt code lives here.
#include "platform/ui/testing.h"

#include "platform/ui/message_box.h"
#include "platform/ui/qt/dialog_peer.h"
#include "platform/ui/qt/icon.h"
#include "platform/ui/qt/widgets.h"

#include <algorithm>
#include <cstdlib>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>

namespace pondwick::ui::test {

namespace {

// Yields null when the dialog has no window yet or when its window's peer is not a DialogPeer; the
// dynamic_cast makes that check, so every helper below treats such a dialog as absent.
detail::DialogPeer* PeerOf(const CDialog& dialog) {
    HWND window = dialog.GetSafeHwnd();
    return window != nullptr ? dynamic_cast<detail::DialogPeer*>(detail::WidgetPeer::FromHwnd(window))
                             : nullptr;
}

// Any control's peer, or null while the wrapper has no window; the kind is not checked here, so
// callers compare Kind() before casting the widget.
detail::WidgetPeer* PeerOf(const CWnd& window) {
    return window.GetSafeHwnd() != nullptr ? detail::WidgetPeer::FromHwnd(window.GetSafeHwnd()) : nullptr;
}

// QApplication keeps references to argc and argv for its whole life, so they live at namespace
// scope rather than on the stack of StartToolkit.
int g_argc = 1;
char g_name[] = "pondwick-tests";
char* g_argv[] = {g_name, nullptr};

} // namespace

// Creates the application only on the first call; later calls reuse it.
void StartToolkit(const ResourceModule& resources) {
    if (QApplication::instance() == nullptr) {
        // The last argument 0 keeps a platform already set in the environment, so the offscreen
        // one is only the default.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // Lives for the rest of the test process, as the toolkit expects one application per process.
        static QApplication* application = new QApplication(g_argc, g_argv);
        (void)application;
    }
    // Runs on every call, also when the application already existed, so each call can switch the
    // resource module.
    SetResourceModule(&resources);
}

// Returns true as soon as `done` holds and false once `limitMs` runs out first; `done` is checked
// before anything else, so an already-true condition returns true even with a limit of 0.
bool ProcessMessagesUntil(const std::function<bool()>& done, int limitMs) {
    const QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        // The timer only bounds the wait; any posted message wakes it sooner.
        QTimer wake;
        wake.setSingleShot(true);
        // Arms the timer for the time left, at least 1 ms: 30 ms left arms 30 ms, and 0 left still
        // arms 1 ms, so the blocking call below always has an event coming.
        wake.start(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        // Blocks until some event arrives, then the loop checks `done` and the deadline again.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A dialog without a window counts as ended, as does one whose peer reports Ended().
bool HasEnded(const CDialog& dialog) {
    detail::DialogPeer* peer = PeerOf(dialog);
    return peer == nullptr || peer->Ended();
}

void PressKey(CDialog& dialog, Key key) {
    detail::DialogPeer* peer = PeerOf(dialog);
    if (peer == nullptr) {
        return;
    }
    // The key goes to the dialog's focused widget, or to the dialog itself when nothing has focus.
    QWidget* target = peer->Widget()->focusWidget();
    if (target == nullptr) {
        target = peer->Widget();
    }
    Qt::Key code = Qt::Key_Return;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    switch (key) {
    case Key::Enter:
        code = Qt::Key_Return;
        break;
    case Key::Escape:
        code = Qt::Key_Escape;
        break;
    case Key::Tab:
        code = Qt::Key_Tab;
        break;
    case Key::ShiftTab:
        // Shift+Tab reaches widgets as Backtab with the Shift modifier, so both are set.
        code = Qt::Key_Backtab;
        modifiers = Qt::ShiftModifier;
        break;
    case Key::F1:
        code = Qt::Key_F1;
        break;
    case Key::Up:
        code = Qt::Key_Up;
        break;
    case Key::Down:
        code = Qt::Key_Down;
        break;
    case Key::Menu: {
        // The desktop turns the menu key into a menu request to the focused widget before any key event.
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(0, 0),
                                  target->mapToGlobal(QPoint(0, 0)));
        QApplication::sendEvent(target, &request);
        return;
    }
    case Key::ShiftF10:
        // Sent as a plain key event; DialogWidget's key handler and ContextMenuFilter turn
        // Shift+F10 into a menu request.
        code = Qt::Key_F10;
        modifiers = Qt::ShiftModifier;
        break;
    }
    // The focused control sees the key first, as it does from the keyboard: a control that keeps Tab for
    // itself would trap the focus here too.
    QKeyEvent press(QEvent::KeyPress, code, modifiers);
    // Sent synchronously, press then release, so the handlers have run when PressKey returns.
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers);
    QApplication::sendEvent(target, &release);
}

void ClickLink(CWnd& link) {
    detail::WidgetPeer* peer = PeerOf(link);
    if (peer != nullptr && peer->Kind() == ControlKind::Link) {
        // Emits the signal directly; LinkLabel's handler ignores the href, so any string does. The
        // enabled check in LinkLabel::Activate is not involved here.
        emit static_cast<detail::LinkLabel*>(peer->Widget())->linkActivated(QStringLiteral("link"));
    }
}

void ClickButton(CWnd& button) {
    detail::WidgetPeer* peer = PeerOf(button);
    if (peer != nullptr && peer->Kind() == ControlKind::Button) {
        // The Kind check guards the cast; click() does nothing on a disabled button.
        static_cast<QPushButton*>(peer->Widget())->click();
    }
}

void ClickArrow(CWnd& upDown, Arrow arrow) {
    detail::WidgetPeer* peer = PeerOf(upDown);
    if (peer != nullptr && peer->Kind() == ControlKind::UpDown) {
        // Clicking an arrow runs the step callback the UpDownWidget connected: +1 for up, -1 for
        // down.
        auto* widget = static_cast<detail::UpDownWidget*>(peer->Widget());
        (arrow == Arrow::Up ? widget->UpButton() : widget->DownButton())->click();
    }
}

void TypeText(CWnd& edit, const CString& text) {
    detail::WidgetPeer* peer = PeerOf(edit);
    if (peer != nullptr && peer->Kind() == ControlKind::Edit) {
        auto* line = static_cast<QLineEdit*>(peer->Widget());
        // Selecting everything first makes the insert replace the whole text: "abc" typed over
        // with "x" leaves "x".
        line->selectAll();
        line->insert(detail::ToQString(text));
    }
}

// False when there is no peer, no accessible interface, no action interface or no press action;
// for a link the press action is the one LinkAccessible adds.
bool PressAccessibly(CWnd& control) {
    detail::WidgetPeer* peer = PeerOf(control);
    QAccessibleInterface* accessible =
        peer != nullptr ? QAccessible::queryAccessibleInterface(peer->Widget()) : nullptr;
    QAccessibleActionInterface* actions = accessible != nullptr ? accessible->actionInterface() : nullptr;
    if (actions == nullptr || !actions->actionNames().contains(QAccessibleActionInterface::pressAction())) {
        return false;
    }
    actions->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

bool ShowsHorizontalScrollBar(CWnd& list) {
    detail::WidgetPeer* peer = PeerOf(list);
    auto* view = peer != nullptr ? qobject_cast<QAbstractScrollArea*>(peer->Widget()) : nullptr;
    if (view == nullptr) {
        return false;
    }
    // The view lays out its columns and scroll bars in posted work of its own.
    QCoreApplication::processEvents();
    // isVisibleTo asks whether the bar would show relative to the view, so the answer does not
    // depend on the dialog being on screen.
    return view->horizontalScrollBar()->isVisibleTo(view);
}

Cursor CurrentCursor() {
    // Only the top override cursor counts: a wait cursor there is Cursor::Wait, and any other
    // shape, or none, is Cursor::Arrow.
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::WaitCursor ? Cursor::Wait : Cursor::Arrow;
}

// One entry per peer control, in the peer's order; an empty list when the dialog has no window.
std::vector<ControlInfo> Controls(const CDialog& dialog) {
    std::vector<ControlInfo> controls;
    detail::DialogPeer* peer = PeerOf(dialog);
    if (peer == nullptr) {
        return controls;
    }
    for (const auto& control : peer->Controls()) {
        const QWidget* widget = control->Widget();
        const QRect bounds = widget->geometry();
        QAccessibleInterface* accessible =
            QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget));
        controls.push_back(
            {control->Id(), control->Kind(), control->Text(),
             detail::FromQString(accessible != nullptr ? accessible->text(QAccessible::Name) : QString()),
             detail::FromQString(accessible != nullptr ? accessible->text(QAccessible::Description)
                                                       : QString()),
             RECT{bounds.left(), bounds.top(), bounds.left() + bounds.width(),
                  bounds.top() + bounds.height()},
             control->Style(), !widget->isHidden(), widget->isEnabled()});
    }
    return controls;
}

std::vector<int> TabOrder(const CDialog& dialog) {
    std::vector<int> order;
    detail::DialogPeer* peer = PeerOf(dialog);
    if (peer == nullptr) {
        return order;
    }
    std::vector<QWidget*> stops;
    for (const auto& control : peer->Controls()) {
        stops.push_back(control->Widget());
    }
    // Follow the toolkit's focus chain from the window itself, keeping the controls Tab stops at.
    QWidget* window = peer->Widget();
    // The focus chain is circular, so the walk ends back at the window, or at null.
    for (QWidget* w = window->nextInFocusChain(); w != nullptr && w != window; w = w->nextInFocusChain()) {
        detail::WidgetPeer* control = detail::WidgetPeer::FromWidget(w);
        // Only widgets with a peer, Tab focus and not hidden are kept; disabled ones are not
        // filtered out here.
        if (control != nullptr && (w->focusPolicy() & Qt::TabFocus) != 0 && !w->isHidden()) {
            order.push_back(control->Id());
        }
    }
    return order;
}

int FocusedControlId(const CDialog& dialog) {
    detail::DialogPeer* peer = PeerOf(dialog);
    QWidget* focused = peer != nullptr ? peer->Widget()->focusWidget() : nullptr;
    detail::WidgetPeer* control = focused != nullptr ? detail::WidgetPeer::FromWidget(focused) : nullptr;
    // The dialog's own widget maps to its peer, so focus on the dialog itself reads as 0, like no
    // focus or focus on a widget without a peer.
    return control != nullptr && control != peer ? control->Id() : 0;
}

CString WindowTitle(const CDialog& dialog) {
    detail::DialogPeer* peer = PeerOf(dialog);
    return peer != nullptr ? detail::FromQString(peer->Widget()->windowTitle()) : CString();
}

CString AccessibleName(const CDialog& dialog) {
    detail::DialogPeer* peer = PeerOf(dialog);
    return peer != nullptr ? detail::FromQString(peer->Widget()->accessibleName()) : CString();
}

Metrics DialogMetrics(const CDialog& dialog) {
    detail::DialogPeer* peer = PeerOf(dialog);
    if (peer == nullptr) {
        // A dialog without a window gives default metrics.
        return {};
    }
    return {peer->Widget()->width(), peer->Widget()->height(), peer->Units().x, peer->Units().y};
}

std::vector<CString> WindowMenuItems(const CDialog& dialog) {
    std::vector<CString> items;
    detail::DialogPeer* peer = PeerOf(dialog);
    if (peer != nullptr) {
        for (const CMenu::Item& item : peer->WindowMenu()) {
            // A separator is listed as "-" so tests can check where separators fall.
            items.push_back((item.flags & MF_SEPARATOR) != 0 ? CString(TEXT("-")) : item.text);
        }
    }
    return items;
}

long WindowMenuItemFlags(const CDialog& dialog, const CString& text) {
    detail::DialogPeer* peer = PeerOf(dialog);
    if (peer != nullptr) {
        for (const CMenu::Item& item : peer->WindowMenu()) {
            if ((item.flags & MF_SEPARATOR) == 0 && item.text == text) {
                // Only the checked and grayed bits of the first non-separator item with that text;
                // -1 when no item matches.
                return static_cast<long>(item.flags & (MF_CHECKED | MF_GRAYED));
            }
        }
    }
    return -1;
}

GreyImage ShownImage(const CWnd& staticControl) {
    detail::WidgetPeer* peer = PeerOf(staticControl);
    // A copy of the image the peer holds, or an empty GreyImage when the control has no window.
    return peer != nullptr ? peer->image : GreyImage{};
}

void RightClickRow(CWnd& list, int row) {
    detail::WidgetPeer* peer = PeerOf(list);
    auto* table = peer != nullptr ? qobject_cast<QTableWidget*>(peer->Widget()) : nullptr;
    // Rows outside 0 to rowCount()-1 do nothing.
    if (table == nullptr || row < 0 || row >= table->rowCount()) {
        return;
    }
    // The view lays out its rows in posted work of its own.
    QCoreApplication::processEvents();
    // visualRect is in viewport coordinates, which is why all three events go to the viewport:
    // press, release, then the menu request at the centre of the row's first cell.
    const QPoint at = table->visualRect(table->model()->index(row, 0)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, table->viewport()->mapToGlobal(at), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, table->viewport()->mapToGlobal(at), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &release);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
    QApplication::sendEvent(table->viewport(), &request);
}

bool ChooseWindowMenuItem(CDialog& dialog, const CString& text) {
    detail::DialogPeer* peer = PeerOf(dialog);
    if (peer == nullptr) {
        return false;
    }
    for (const CMenu::Item& item : peer->WindowMenu()) {
        if ((item.flags & MF_SEPARATOR) == 0 && item.text == text) {
            // Delivered as WM_SYSCOMMAND with the item's id, as choosing it from the window menu
            // would be; only the first matching non-separator item is chosen.
            peer->Deliver(WM_SYSCOMMAND, item.id, 0);
            return true;
        }
    }
    return false;
}

std::vector<int> IconSizes(HICON icon) {
    // A null icon gives an empty list.
    return icon != nullptr ? icon->sizes : std::vector<int>{};
}

} // namespace pondwick::ui::test
