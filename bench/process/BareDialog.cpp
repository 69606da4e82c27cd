// The yardstick for the program's start-up and memory: a plain toolkit dialog with about the same controls
// as the hotspot window and nothing behind them. With PONDWICK_EXIT_WHEN_SHOWN set it ends as soon as its
// first exposure has been painted, as the program does.
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

namespace {

// An event filter on the dialog's native window that ends the process at its first exposure.
class ExitWhenExposed final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWindow*>(watched);
        // An Expose event also comes when a window stops being visible, hence the isExposed check.
        if (event->type() == QEvent::Expose && window != nullptr && window->isExposed()) {
            // Queued: the exposure's paint happens after the filters have seen it.
            QTimer::singleShot(0, [] {
                std::fputs("window shown\n", stderr);
                std::fflush(stderr);
                // _Exit ends the process at once, without destructors or atexit handlers, so the
                // dialog and the application are never torn down.
                std::_Exit(0);
            });
        }
        // Returning false lets the window handle the event as usual.
        return false;
    }
};

// The widgets created without a parent are reparented into the dialog when their layouts are
// installed, so the dialog owns and deletes all of them.
void AddControls(QDialog& dialog) {
    auto* layout = new QGridLayout(&dialog);
    auto* settings = new QGroupBox(QStringLiteral("Settings"), &dialog);
    auto* form = new QGridLayout(settings);
    form->addWidget(new QLabel(QStringLiteral("Network name:")), 0, 0);
    form->addWidget(new QLineEdit(QStringLiteral("PondwickHotspot")), 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Password:")), 1, 0);
    auto* password = new QLineEdit(QStringLiteral("SoftApDefault98760"));
    password->setEchoMode(QLineEdit::Password);
    form->addWidget(password, 1, 1);
    form->addWidget(new QCheckBox(QStringLiteral("Show Password")), 2, 0);
    form->addWidget(new QPushButton(QStringLiteral("Clear Fields")), 2, 1);
    form->addWidget(new QLabel(QStringLiteral("Internet source:")), 3, 0);
    auto* source = new QComboBox;
    source->addItems({QStringLiteral("Ethernet"), QStringLiteral("Wi-Fi")});
    form->addWidget(source, 3, 1);
    form->addWidget(new QLabel(QStringLiteral("Client limit:")), 4, 0);
    auto* limit = new QSpinBox;
    // The spin box takes values from 1 to 10.
    limit->setRange(1, 10);
    form->addWidget(limit, 4, 1);
    layout->addWidget(settings, 0, 0, 1, 2);
    layout->addWidget(new QPushButton(QStringLiteral("Start")), 1, 0);
    layout->addWidget(new QPushButton(QStringLiteral("Stop")), 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Router status: OFF")), 2, 0, 1, 2);
    auto* clients = new QTreeWidget;
    clients->setHeaderLabels(
        {QStringLiteral("MAC Address"), QStringLiteral("IP Address"), QStringLiteral("Host Name")});
    clients->setRootIsDecorated(false);
    layout->addWidget(clients, 3, 0, 1, 2);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Bare dialog"));
    AddControls(dialog);
    dialog.show();
    // dialog.show() above creates the native window, so windowHandle() is asked for only after it.
    // A set but empty variable counts as unset.
    if (const char* exitWhenShown = std::getenv("PONDWICK_EXIT_WHEN_SHOWN");
        exitWhenShown != nullptr && *exitWhenShown != '\0' && dialog.windowHandle() != nullptr) {
        // The filter is parented to the window, which deletes it.
        dialog.windowHandle()->installEventFilter(new ExitWhenExposed(dialog.windowHandle()));
    }
    // exec runs the dialog's own event loop until it closes and returns its result code.
    return dialog.exec();
}
