// The framework's keys on the Linux desktop, whose toolkit shows the menus itself (not through the modal
// hook).
#include "platform/ui/testing.h"
#include "ui/ProbeDialog.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

namespace test = pondwick::ui::test;

class DesktopKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { test::StartToolkit(ProbeResources()); }

    ProbeDialog dlg;
};

// Shift+F10 asks the focused control for its menu, as the menu key does: a field shows its own, a button
// passes the request on to the window, whose menu opens.
TEST_F(DesktopKeyboardTest, ShiftF10OpensTheMenuOfTheFocusedControlOrElseTheWindows) {
    static const struct {
        int control;
        bool windowMenu;
    } kCases[] = {{kProbeButton, true}, {kProbeLink, true}, {kProbeEdit, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.control);
        QStringList shown;
        test::RunModal(dlg, [&] {
            dlg.GetDlgItem(c.control)->SetFocus();
            // Runs within the menu's own loop, once it shows; closing it unchosen ends that loop.
            QTimer::singleShot(0, [&] {
                if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); menu != nullptr) {
                    for (const QAction* action : menu->actions()) {
                        shown.push_back(action->text());
                    }
                    menu->close();
                }
            });
            test::PressKey(dlg, test::Key::ShiftF10);
            test::ProcessMessagesUntil([&] { return !shown.empty(); }, 1000);
        });
        EXPECT_EQ(shown.contains(QStringLiteral("&Close\tAlt+F4")), c.windowMenu)
            << shown.join(u'|').toStdString();
        EXPECT_FALSE(shown.empty()) << "a menu opens";
    }
}

} // namespace
