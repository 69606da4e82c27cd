// Desktop notifications over a session bus of the test's own, with a notification server made here.
#include "platform/notify/notify.h"

#include "PrivateBus.h"
#include "platform/ui/testing.h"
#include "platform/win/errors.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace pondwick::test {
namespace {

// Two icons, the program's (lowest id) listed second, so that taking the first one shows.
void DrawRed(int size, std::uint32_t* pixels) {
    // Tests notify::Available and ShowNotification against a PrivateBus, mostly with a
    // FakeNotificationServer on it, reached through DBUS_SESSION_BUS_ADDRESS. StartToolkit loads
    // kModule, whose version data and icons are what the server is expected to receive as name,
    // entry and image. The fixture points the environment at its own bus in SetUp and removes it
    // in TearDown. The standalone tests set and unset the variable themselves. DrawRed fills all
    // size * size pixels with one value.
    std::fill_n(pixels, size * size, 0xFFFF0000u);
}
void DrawBlue(int size, std::uint32_t* pixels) {
    std::fill_n(pixels, size * size, 0x800000FFu);
}
const int kSizes[] = {16, 48};
// The icon with id 128 is listed second. The expected red first pixel shows that the lowest id is
// chosen, not the first one listed.
const ui::IconResource kIcons[] = {{140, kSizes, DrawBlue}, {128, kSizes, DrawRed}};
const ui::VersionResource kVersion = {{1, 0, 0, 0},          {1, 0, 0, 0},  TEXT("040904b0"),  TEXT("Maker"),
                                      TEXT("Probe program"), TEXT("Probe"), TEXT("probe.exe"), TEXT("(C)")};
const ui::ResourceModule kModule = {{}, kIcons, {}, &kVersion};

class NotifyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::StartToolkit(kModule);
        ASSERT_FALSE(bus.Address().isEmpty()) << "dbus-daemon did not start";
        // Overrides any inherited session bus, so notify talks only to this one.
        setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().toUtf8().constData(), 1);
    }
    void TearDown() override { unsetenv("DBUS_SESSION_BUS_ADDRESS"); }

    PrivateBus bus;
};

TEST_F(NotifyTest, TheServerIsToldTheProgramsNameAndIconWithTheText) {
    FakeNotificationServer server(bus.Address(), FakeNotificationServer::Mode::Answer);
    ASSERT_TRUE(server.Registered());

    EXPECT_TRUE(notify::Available());
    // The body's curly apostrophe and the emoji must reach the server unchanged as UTF-8.
    EXPECT_EQ(notify::ShowNotification(L"New device joined", L"Mia’s phone 📱 (02:00:5e:10:00:01)"),
              ERROR_SUCCESS);

    const std::vector<ShownNotification> shown = server.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].appName, QStringLiteral("Probe"));
    EXPECT_EQ(shown[0].summary, QStringLiteral("New device joined"));
    EXPECT_EQ(shown[0].body, QString::fromUtf8("Mia’s phone 📱 (02:00:5e:10:00:01)"));
    EXPECT_EQ(shown[0].desktopEntry, QStringLiteral("probe"));
    EXPECT_EQ(shown[0].appIcon, QStringLiteral("probe"));
    // Of the sizes 16 and 48, the larger image is the one sent.
    EXPECT_EQ(shown[0].imageWidth, 48);
    EXPECT_EQ(shown[0].imageFirstPixel, 0xFF0000FFu) << "the program's icon, red, as RGBA bytes";
}

TEST_F(NotifyTest, AServerThatNeverAnswersCostsABoundedWait) {
    FakeNotificationServer server(bus.Address(), FakeNotificationServer::Mode::NeverAnswer);
    ASSERT_TRUE(server.Registered());

    // The server records the call but never replies, so ShowNotification must return WAIT_TIMEOUT
    // instead of blocking.
    EXPECT_EQ(notify::ShowNotification(L"title", L"body"), WAIT_TIMEOUT);
    EXPECT_EQ(server.Shown().size(), 1u);
}

TEST_F(NotifyTest, ABusWithoutAServerHasNoNotifications) {
    EXPECT_FALSE(notify::Available());
    // With no server on the bus, the answer is ERROR_NOT_FOUND.
    EXPECT_EQ(notify::ShowNotification(L"title", L"body"), ERROR_NOT_FOUND);
}

// A server the bus starts on the first call is not running yet, and is there all the same.
TEST(NotifyActivationTest, AServerTheBusCanStartCountsAsThere) {
    ui::test::StartToolkit(kModule);
    const std::filesystem::path services =
        std::filesystem::temp_directory_path() / ("pondwick-services-" + std::to_string(getpid()));
    std::filesystem::create_directories(services);
    // The service file names the notification service but runs /bin/false, so it can never start.
    // Available must therefore count a name the bus could start, without it running.
    std::ofstream(services / "notifications.service")
        << "[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=/bin/false\n";
    {
        // The bus is scoped so that it stops before its service directory is removed.
        PrivateBus bus(services.string());
        ASSERT_FALSE(bus.Address().isEmpty());
        setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().toUtf8().constData(), 1);
        EXPECT_TRUE(notify::Available());
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    std::filesystem::remove_all(services);
}

// No session bus where the environment says: the answer comes at once.
TEST(NotifyWithoutBusTest, NoBusIsAnError) {
    ui::test::StartToolkit(kModule);
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pondwick-bus", 1);
    EXPECT_FALSE(notify::Available());
    // An address that cannot be reached gives ERROR_SERVICE_NOT_ACTIVE, unlike the ERROR_NOT_FOUND
    // of a bus that has no server.
    EXPECT_EQ(notify::ShowNotification(L"title", L"body"), ERROR_SERVICE_NOT_ACTIVE);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace
} // namespace pondwick::test
