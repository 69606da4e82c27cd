// The tray icon in the system's notification area: what the shell does to it, and notifications through it.
#include "platform/notify/notify.h"
#include "platform/tray/testing.h"
#include "platform/tray/tray.h"
#include "platform/tray/win32/testing.h"
#include "platform/ui/testing.h"
#include "platform/win/errors.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace pondwick::tray {
namespace {

const ui::ResourceModule kEmptyModule = {};

TEST(WindowsTrayTest, NotificationsGoThroughTheShownIcon) {
    ui::test::StartToolkit(kEmptyModule);
    TrayIcon tray(TrayIcon::Actions{});
    EXPECT_FALSE(notify::Available());
    EXPECT_EQ(notify::ShowNotification(L"title", L"body"), ERROR_SERVICE_NOT_ACTIVE);
    tray.Show();
    if (!test::ShellHasIcon(tray)) {
        GTEST_SKIP() << "no notification area here";
    }
    EXPECT_TRUE(notify::Available());
    EXPECT_EQ(notify::ShowNotification(L"title", L"body"), ERROR_SUCCESS);
    tray.Hide();
    EXPECT_FALSE(test::ShellHasIcon(tray));
    EXPECT_FALSE(notify::Available());
}

TEST(WindowsTrayTest, TheIconComesBackWhenTheTaskbarIsMadeAgain) {
    ui::test::StartToolkit(kEmptyModule);
    TrayIcon tray(TrayIcon::Actions{});
    tray.Show();
    if (!test::ShellHasIcon(tray)) {
        GTEST_SKIP() << "no notification area here";
    }
    test::RemoveFromShell(tray);
    // What the shell sends every top-level window once it is back.
    SendMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(test::ShellHasIcon(tray));
}

} // namespace
} // namespace pondwick::tray
