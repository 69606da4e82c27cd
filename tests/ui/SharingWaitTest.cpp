// The window thread's wait for a slow sharing call: the window repaints and its timer runs, a close asked for
// meanwhile is carried out only after the call, and the call's result comes back.
#include "platform/sharing/call_wait.h"
#include "platform/sharing/sharing_thread.h"
#include "platform/ui/testing.h"
#include "ui/ProbeDialog.h"

#include <condition_variable>
#include <mutex>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

namespace sharing = pondwick::sharing;

class Gate {
public:
    void Open() {
        std::lock_guard lock(m_lock);
        m_bOpen = true;
        m_opened.notify_all();
    }
    void Pass() {
        std::unique_lock lock(m_lock);
        m_opened.wait(lock, [this] { return m_bOpen; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_opened;
    bool m_bOpen = false;
};

class Window final : public QWidget {
public:
    int paints = 0;
    int closes = 0;
    std::function<void()> onPaint;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        if (onPaint) {
            onPaint();
        }
    }
    void closeEvent(QCloseEvent* event) override {
        ++closes;
        event->accept();
    }
};

TEST(SharingCallWait, TheWindowRepaintsAndTicksWhileACallIsSlowAndClosesOnlyAfterIt) {
    pondwick::ui::test::StartToolkit(ProbeResources());
    sharing::SetCallWait(&pondwick::ui::WindowThreadCallWait());
    ASSERT_EQ(sharing::HoldSharingThread(), S_OK);

    Window window;
    window.resize(40, 30);
    window.show();
    QCoreApplication::processEvents();

    Gate release;
    bool closeAsked = false;
    bool returned = false;
    int ticksWhileHeld = 0;
    int closesWhileHeld = -1;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!returned) {
            ++ticksWhileHeld;
        }
        window.update();
    });
    window.onPaint = [&] {
        if (ticksWhileHeld > 0 && !closeAsked) {
            closeAsked = true;
            // A close asked for now, as the close box would, must wait for the call.
            QCoreApplication::postEvent(&window, new QCloseEvent);
            QTimer::singleShot(0, [&] {
                closesWhileHeld = window.closes;
                release.Open();
            });
        }
    };
    timer.start();

    const HRESULT hr = sharing::RunOnSharingThread([&] {
        release.Pass();
        return static_cast<HRESULT>(0x80070005u);
    });
    returned = true;
    timer.stop();
    window.onPaint = nullptr;

    EXPECT_EQ(hr, static_cast<HRESULT>(0x80070005u));
    EXPECT_GT(ticksWhileHeld, 0);
    EXPECT_GT(window.paints, 0);
    EXPECT_EQ(closesWhileHeld, 0);
    // The held close is carried out once the window thread is back in its own loop.
    EXPECT_EQ(window.closes, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.closes, 1);

    sharing::LetGoSharingThread();
    EXPECT_EQ(sharing::SharingThreadId(), std::thread::id{});
    sharing::SetCallWait(nullptr);
}

} // namespace
