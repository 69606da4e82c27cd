// The program's start on the toolkit, and what the application object does there. Qt code lives here.
#include "platform/ui/app.h"

#include "platform/os/debug.h"
#include "platform/ui/edge.h"
#include "platform/ui/qt/dialog_peer.h"
#include "platform/ui/qt/toolkit_messages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <QApplication>
#include <QEvent>
#include <QPixmap>
#include <QTimer>
#include <QWindow>

namespace {

struct Screenshot {
    QString path;
    int delayMs = 1500;
    bool atClose = false; // taken when the window is closed instead, however long that takes
};
std::optional<Screenshot> g_screenshot; // read at start-up, window thread only

// For start-up measurements: once the main window's first exposure has been painted, says so on standard
// error and ends the process at once, so that nothing but the start-up is timed.
class ExitWhenExposed final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && window != nullptr && window->isExposed()) {
            // Queued: the exposure's paint happens after the filters have seen it.
            QTimer::singleShot(0, [] {
                std::fputs("window shown\n", stderr);
                std::fflush(stderr);
                std::_Exit(0);
            });
        }
        return false;
    }
};

} // namespace

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
    return init != nullptr && init->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}

// A desktop without a restart manager has nothing to register with; the flags stay for whoever adds one.
BOOL CWinApp::InitInstance() {
    return TRUE;
}

namespace pondwick::ui {

int AfxWinMain(int argc, char** argv, const ResourceModule& resources) {
    detail::FilterToolkitMessages();
    QApplication application(argc, argv);
    SetResourceModule(&resources);
    if (const char* path = std::getenv("PONDWICK_SCREENSHOT"); path != nullptr && *path != '\0') {
        Screenshot screenshot;
        screenshot.path = QString::fromLocal8Bit(path);
        if (const char* delay = std::getenv("PONDWICK_SCREENSHOT_DELAY_MS"); delay != nullptr) {
            screenshot.atClose = std::strcmp(delay, "close") == 0;
            screenshot.delayMs = std::max(0, std::atoi(delay));
        }
        g_screenshot = screenshot;
    }
    const int exitCode = detail::RunApplication();
    SetResourceModule(nullptr);
    return exitCode;
}

namespace detail {

void NotifyDialogShown(DialogPeer& dialog) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr || app->m_pMainWnd != &dialog.Owner()) {
        return;
    }
    if (const char* exitWhenShown = std::getenv("PONDWICK_EXIT_WHEN_SHOWN");
        exitWhenShown != nullptr && *exitWhenShown != '\0' && dialog.Widget()->windowHandle() != nullptr) {
        QWindow* window = dialog.Widget()->windowHandle();
        window->installEventFilter(new ExitWhenExposed(window));
    }
    if (!g_screenshot || g_screenshot->atClose) {
        return;
    }
    const Screenshot screenshot = *g_screenshot;
    g_screenshot.reset();
    const HWND window = dialog.Hwnd();
    QTimer::singleShot(screenshot.delayMs, dialog.Widget(), [&dialog, screenshot, window] {
        const bool saved = dialog.Widget()->grab().save(screenshot.path, "PNG");
        OutputDebugStringA(saved ? "screenshot saved\n" : "screenshot could not be saved\n");
        // Closes as the user would, through the window's close.
        PostMessageW(window, WM_CLOSE, 0, 0);
    });
}

void NotifyDialogClosing(DialogPeer& dialog) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr || app->m_pMainWnd != &dialog.Owner() || !g_screenshot || !g_screenshot->atClose) {
        return;
    }
    const Screenshot screenshot = *g_screenshot;
    g_screenshot.reset();
    const bool saved = dialog.Widget()->grab().save(screenshot.path, "PNG");
    OutputDebugStringA(saved ? "screenshot saved\n" : "screenshot could not be saved\n");
}

} // namespace detail
} // namespace pondwick::ui
