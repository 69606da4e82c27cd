// The tray icon and "Close to Tray": off by default, closing ends the window as designed; on, closing hides
// it and the icon's Show brings it back, while Escape still ends the program as designed.
#include "ExtrasFixture.h"
#include "history/DeviceHistory.h"
#include "platform/tray/testing.h"
#include "res/resource.h"

namespace pondwick::test {
namespace {

TEST_F(ExtrasTest, WithoutANotificationAreaThereIsNoCloseToTray) {
    WithWindow([&] {
        EXPECT_EQ(ui::test::WindowMenuItemFlags(dlg, TEXT("Close to &Tray")), -1);
        ASSERT_NE(m_extras->Tray(), nullptr);
        EXPECT_EQ(m_extras->Tray()->Icon(), nullptr);
    });
}

struct CloseCase {
    bool switchOn;
    bool useEscape;
    bool ends;
};

class CloseToTrayTest : public ExtrasTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseToTrayTest, HidesTheWindowOnlyWhenSwitchedOn) {
    const CloseCase& c = GetParam();
    m_trayAvailable = true;
    bool ended = false;
    bool hidden = false;
    WithWindow([&] {
        tray::TrayIcon* icon = m_extras->Tray()->Icon();
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(ui::test::WindowMenuItemFlags(dlg, TEXT("Close to &Tray")), 0); // off by default
        if (c.switchOn) {
            ASSERT_TRUE(ui::test::ChooseWindowMenuItem(dlg, TEXT("Close to &Tray")));
            EXPECT_EQ(ui::test::WindowMenuItemFlags(dlg, TEXT("Close to &Tray")),
                      static_cast<long>(MF_CHECKED));
        }
        if (c.useEscape) {
            dlg.m_EditSsid.SetFocus();
            ui::test::PressKey(dlg, ui::test::Key::Escape);
        } else {
            dlg.SendMessage(WM_CLOSE);
        }
        ended = ui::test::HasEnded(dlg);
        hidden = !dlg.IsWindowVisible();
        if (!ended) {
            EXPECT_TRUE(tray::test::ChooseItem(*icon, tray::test::Item::Show));
            EXPECT_TRUE(dlg.IsWindowVisible());
        }
    });
    EXPECT_EQ(ended, c.ends);
    EXPECT_EQ(hidden, !c.ends);
    // Closing as designed runs the disallow command (Escape does not); hiding never does.
    const bool disallowed = std::count(dlg.commands.begin(), dlg.commands.end(),
                                       WString(TEXT("netsh wlan set hostednetwork mode=disallow"))) != 0;
    EXPECT_EQ(disallowed, c.ends && !c.useEscape);
    // The switch is kept for the next run.
    std::string error;
    const auto history = history::DeviceHistory::Open(history::DeviceHistory::DefaultPath(), error);
    ASSERT_TRUE(history) << error;
    EXPECT_EQ(history->GetFlag(extras::kCloseToTrayFlag, false), c.switchOn);
}

INSTANTIATE_TEST_SUITE_P(OffAndOn, CloseToTrayTest,
                         ::testing::Values(CloseCase{false, false, true}, CloseCase{false, true, true},
                                           CloseCase{true, false, false}, CloseCase{true, true, true}));

// The icon shows the hotspot's state and its devices, and its Start and Stop are the window's buttons.
TEST_F(ExtrasTest, TheTrayIconFollowsTheWindowAndStartsAndStopsIt) {
    m_trayAvailable = true;
    WithWindow([&] {
        tray::TrayIcon* icon = m_extras->Tray()->Icon();
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(tray::test::ItemEnabled(*icon, tray::test::Item::Start));
        EXPECT_FALSE(tray::test::ItemEnabled(*icon, tray::test::Item::Stop));
        ASSERT_TRUE(tray::test::ChooseItem(*icon, tray::test::Item::Start));
        WaitFor([&] { return dlg.m_bHostedNetworkStarted; });
        JoinAndWait({kMacA, kMacB});
        WaitFor([&] { return tray::test::Tooltip(*icon).ends_with(L": hotspot on, 2 devices connected"); });
        EXPECT_TRUE(tray::test::ItemEnabled(*icon, tray::test::Item::Stop));
        EXPECT_FALSE(tray::test::ItemEnabled(*icon, tray::test::Item::Start));
        ASSERT_TRUE(tray::test::ChooseItem(*icon, tray::test::Item::Stop));
        WaitFor([&] { return !dlg.m_bHostedNetworkStarted; });
    });
}

} // namespace
} // namespace pondwick::test
