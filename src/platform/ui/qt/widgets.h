// The toolkit widgets that stand in for controls the toolkit lacks in the needed shape (link text, up-down
// arrows) and for the dialog window itself. Qt code lives here, and only the framework includes it.
#pragma once

#include <functional>
#include <optional>

#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QToolButton>

namespace pondwick::ui::detail {

class DialogPeer;

// A text whose links report clicks (mouse, or Enter and Space while it has the focus).
class LinkLabel final : public QLabel {
public:
    LinkLabel(QWidget* parent, std::function<void()> onClick);
    // Follows the link, as a click does; for assistive tools.
    void Activate();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::function<void()> m_onClick;
};

// Two stacked arrow buttons; each click steps by one.
class UpDownWidget final : public QWidget {
public:
    UpDownWidget(QWidget* parent, std::function<void(int)> onStep);
    QToolButton* UpButton() const { return m_up; }
    QToolButton* DownButton() const { return m_down; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* m_up;
    QToolButton* m_down;
};

// Lets the Up and Down keys in an up-down control's buddy step the control.
class ArrowKeyFilter final : public QObject {
public:
    ArrowKeyFilter(QObject* parent, std::function<void(int)> onStep);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(int)> m_onStep;
};

// Turns the toolkit's context-menu requests on a control (the right button, the menu key, Shift+F10) into
// the call that delivers WM_CONTEXTMENU: the screen point for the mouse, nullopt for the keyboard.
class ContextMenuFilter final : public QObject {
public:
    ContextMenuFilter(QObject* parent, std::function<void(std::optional<QPoint>)> onRequest);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(std::optional<QPoint>)> m_onRequest;
};

// The dialog's window: turns the toolkit's events into the dialog's messages.
class DialogWidget final : public QDialog {
public:
    DialogWidget(DialogPeer& peer, QWidget* owner, Qt::WindowFlags flags);

    // Registered once: a message posted to the dialog.
    static QEvent::Type PostedMessageType();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    DialogPeer& m_peer;
};

} // namespace pondwick::ui::detail
