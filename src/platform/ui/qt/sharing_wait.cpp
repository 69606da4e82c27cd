// The window thread's wait for a sharing call: its windows repaint and its timers run, while the user's input
// waits in the toolkit's queue and a window's close is held until the call is done. Qt code lives here.
#include "platform/ui/qt/sharing_wait.h"

#include "platform/sharing/call_wait.h"

#include <vector>

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QWidget>

namespace pondwick::ui::detail {

namespace {

class WindowThreadWait final : public QObject, public pondwick::sharing::CallWait {
public:
    void Wait(pondwick::sharing::CallCompletion& call) override {
        QCoreApplication* application = QCoreApplication::instance();
        // Only the toolkit's own thread has windows to keep alive; any other thread just waits.
        if (application == nullptr || QThread::currentThread() != application->thread()) {
            call.WaitBlocking();
            return;
        }
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        call.SetWaker([dispatcher] { dispatcher->wakeUp(); });
        if (m_depth++ == 0) {
            application->installEventFilter(this);
        }
        while (!call.Done()) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                            QEventLoop::WaitForMoreEvents);
        }
        call.SetWaker({});
        if (--m_depth == 0) {
            application->removeEventFilter(this);
            std::vector<std::function<void()>> held;
            held.swap(m_held);
            for (auto& redo : held) {
                QMetaObject::invokeMethod(application, std::move(redo), Qt::QueuedConnection);
            }
        }
    }

    bool Holding() const { return m_depth > 0; }
    void Hold(std::function<void()> redo) { m_held.push_back(std::move(redo)); }

protected:
    // A close (the close box, Alt+F4, the window menu) would end the dialog under the operation that waits.
    // It is refused now and asked for again once the wait is over.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            if (auto* window = qobject_cast<QWidget*>(watched); window != nullptr && window->isWindow()) {
                event->ignore();
                Hold([target = QPointer<QWidget>(window)] {
                    if (target != nullptr) {
                        target->close();
                    }
                });
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int m_depth = 0;                           // window thread only
    std::vector<std::function<void()>> m_held; // window thread only
};

WindowThreadWait& TheWait() {
    static WindowThreadWait wait;
    return wait;
}

} // namespace

bool HoldWhileSharingCallRuns(std::function<void()> redo) {
    WindowThreadWait& wait = TheWait();
    if (!wait.Holding()) {
        return false;
    }
    wait.Hold(std::move(redo));
    return true;
}

} // namespace pondwick::ui::detail

pondwick::sharing::CallWait& pondwick::ui::WindowThreadCallWait() {
    return pondwick::ui::detail::TheWait();
}
