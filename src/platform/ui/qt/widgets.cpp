// Widgets for link text, up-down arrows and the dialog window. Qt code lives here.
#include "platform/ui/qt/widgets.h"

#include "platform/ui/qt/dialog_peer.h"
#include "platform/ui/qt/sharing_wait.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace pondwick::ui::detail {

namespace {

// A posted message crosses from the posting thread to the window thread through the toolkit's event queue and
// its lock, which the race checker cannot see (the toolkit is not built for it). Naming that hand-over keeps
// the checker from reporting the message itself while it still checks everything the handlers touch.
void HandOver([[maybe_unused]] QEvent* event) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(event);
#endif
}

void TakeOver([[maybe_unused]] QEvent* event) {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(event);
#endif
}

class PostedMessageEvent final : public QEvent {
public:
    PostedMessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
        : QEvent(DialogWidget::PostedMessageType()), m_message(message), m_wParam(wParam), m_lParam(lParam) {}
    UINT m_message;
    WPARAM m_wParam;
    LPARAM m_lParam;
};

} // namespace

namespace {

// What assistive tools see of a link control: a link whose press action follows it, as a click does.
class LinkAccessible final : public QAccessibleWidget {
public:
    explicit LinkAccessible(LinkLabel* link) : QAccessibleWidget(link, QAccessible::Link) {}

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction()) {
            static_cast<LinkLabel*>(widget())->Activate();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* MakeLinkAccessible(const QString&, QObject* object) {
    auto* link = dynamic_cast<LinkLabel*>(object);
    return link != nullptr ? new LinkAccessible(link) : nullptr;
}

} // namespace

LinkLabel::LinkLabel(QWidget* parent, std::function<void()> onClick)
    : QLabel(parent), m_onClick(std::move(onClick)) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&MakeLinkAccessible);
        return true;
    }();
    (void)factoryInstalled;
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    setOpenExternalLinks(false);
    connect(this, &QLabel::linkActivated, this, [this](const QString&) { m_onClick(); });
}

void LinkLabel::Activate() {
    // A disabled control takes no action, whoever asks.
    if (isEnabled()) {
        m_onClick();
    }
}

void LinkLabel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        m_onClick();
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

// A focused link shows a focus frame, as the user needs to see where Enter goes.
void LinkLabel::focusInEvent(QFocusEvent* event) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    QLabel::focusInEvent(event);
}

void LinkLabel::focusOutEvent(QFocusEvent* event) {
    setFrameStyle(QFrame::NoFrame);
    QLabel::focusOutEvent(event);
}

UpDownWidget::UpDownWidget(QWidget* parent, std::function<void(int)> onStep)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this)) {
    for (QToolButton* button : {m_up, m_down}) {
        button->setArrowType(button == m_up ? Qt::UpArrow : Qt::DownArrow);
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIconSize(QSize(6, 6));
    }
    connect(m_up, &QToolButton::clicked, this, [onStep] { onStep(+1); });
    connect(m_down, &QToolButton::clicked, this, [onStep] { onStep(-1); });
}

void UpDownWidget::resizeEvent(QResizeEvent* event) {
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    m_down->setGeometry(0, half, width(), height() - half);
    QWidget::resizeEvent(event);
}

ArrowKeyFilter::ArrowKeyFilter(QObject* parent, std::function<void(int)> onStep)
    : QObject(parent), m_onStep(std::move(onStep)) {}

bool ArrowKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            m_onStep(key == Qt::Key_Up ? +1 : -1);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

ContextMenuFilter::ContextMenuFilter(QObject* parent, std::function<void(std::optional<QPoint>)> onRequest)
    : QObject(parent), m_onRequest(std::move(onRequest)) {}

bool ContextMenuFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu) {
        const auto* request = static_cast<QContextMenuEvent*>(event);
        m_onRequest(request->reason() == QContextMenuEvent::Keyboard ? std::nullopt
                                                                     : std::optional(request->globalPos()));
        return true;
    }
    // The toolkit makes a menu request of the menu key only; Shift+F10 asks the same on the desktop whose
    // controls the framework stands in for.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
            m_onRequest(std::nullopt);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

DialogWidget::DialogWidget(DialogPeer& peer, QWidget* owner, Qt::WindowFlags flags)
    : QDialog(owner, flags), m_peer(peer) {}

QEvent::Type DialogWidget::PostedMessageType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool DialogWidget::event(QEvent* event) {
    TakeOver(event);
    if (event->type() == PostedMessageType()) {
        const auto* posted = static_cast<PostedMessageEvent*>(event);
        // A posted message (a notification of the hosted network) could start an operation of the window in
        // the middle of the one that waits for a sharing call: it is posted again once that wait is over.
        if (detail::HoldWhileSharingCallRuns(
                [this, message = posted->m_message, wParam = posted->m_wParam, lParam = posted->m_lParam] {
                    m_peer.Post(message, wParam, lParam);
                })) {
            return true;
        }
        m_peer.Deliver(posted->m_message, posted->m_wParam, posted->m_lParam);
        return true;
    }
    return QDialog::event(event);
}

void DialogWidget::keyPressEvent(QKeyEvent* event) {
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape && plain) {
        m_peer.Deliver(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plain) {
        // Enter presses the focused push button, else the default one, else sends IDOK.
        if (auto* focused = qobject_cast<QPushButton*>(focusWidget());
            focused != nullptr && focused->isEnabled()) {
            focused->click();
            return;
        }
        for (QPushButton* button : findChildren<QPushButton*>()) {
            if (button->isDefault() && button->isVisible() && button->isEnabled()) {
                button->click();
                return;
            }
        }
        m_peer.Deliver(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return;
    }
    if (event->key() == Qt::Key_F1 && plain) {
        m_peer.Deliver(WM_HELP, 0, 0);
        return;
    }
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::AltModifier) {
        m_peer.ShowWindowMenu(mapToGlobal(QPoint(0, 0)));
        return;
    }
    // Shift+F10 is the menu key of keyboards without one. The toolkit makes a menu request of the menu key
    // only, so the one a control left unused is made here, to the control: a field shows its own menu, and
    // any other passes it on to the window, whose menu then opens. Where the window manager keeps Alt+Space
    // for its own menu, this is the keyboard's way to ours.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        QWidget* target = focusWidget() != nullptr ? focusWidget() : this;
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(0, 0),
                                  target->mapToGlobal(QPoint(0, 0)));
        QCoreApplication::sendEvent(target, &request);
        return;
    }
    QDialog::keyPressEvent(event);
}

// The close box, the window menu's Close and Alt+F4 all arrive here; the dialog decides through WM_CLOSE.
void DialogWidget::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (!m_peer.Ended()) {
        m_peer.Deliver(WM_CLOSE, 0, 0);
    }
}

void DialogWidget::contextMenuEvent(QContextMenuEvent* event) {
    m_peer.ShowWindowMenu(event->globalPos());
    event->accept();
}

void DialogWidget::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    m_peer.painter = &painter;
    m_peer.Deliver(WM_PAINT, 0, 0);
    m_peer.painter = nullptr;
}

bool DialogPeer::Post(UINT message, WPARAM wParam, LPARAM lParam) {
    // postEvent is safe from any thread; the event dies with the window if it is never delivered.
    auto* event = new PostedMessageEvent(message, wParam, lParam);
    HandOver(event);
    QCoreApplication::postEvent(m_postTarget, event);
    return true;
}

} // namespace pondwick::ui::detail
