// The tray icon on the toolkit, offscreen: what it shows and what its menu does.
#include "platform/tray/testing.h"
#include "platform/tray/tray.h"
#include "platform/tray/tray_text.h"
#include "platform/ui/testing.h"

#include <gtest/gtest.h>

namespace pondwick::tray {
namespace {

// Fills all size*size pixels with one constant value; the tests below check only whether a picture
// exists and what text it carries.
void DrawGreen(int size, std::uint32_t* pixels) {
    std::fill_n(pixels, size * size, 0xFF00C000u);
}
// One icon entry drawn by DrawGreen at the single size in kSizes; the TrayIcon is never given a
// name, yet the tooltips below start with Probe, one of these version strings.
const int kSizes[] = {32};
const ui::IconResource kIcons[] = {{128, kSizes, DrawGreen}};
const ui::VersionResource kVersion = {{1, 0, 0, 0},          {1, 0, 0, 0},  TEXT("040904b0"), TEXT("Maker"),
                                      TEXT("Probe program"), TEXT("Probe"), TEXT("probe"),    TEXT("(C)")};
const ui::ResourceModule kModule = {{}, kIcons, {}, &kVersion};

// The table covers the edges of each text: when off, the count is ignored (3 devices still reads
// OFF with an empty compact badge), one device is singular, 10 already shows 9+ in the one-digit
// compact form, and 100 is where the full badge caps at 99+.
TEST(TrayTextTest, TheBadgeAndTooltipSayTheStateAndCount) {
    static const struct {
        bool on;
        int devices;
        const wchar_t* badge;
        const wchar_t* compact;
        const wchar_t* tooltip;
    } kCases[] = {
        {false, 0, L"OFF", L"", L"Probe: hotspot off"},
        {false, 3, L"OFF", L"", L"Probe: hotspot off"},
        {true, 0, L"0", L"0", L"Probe: hotspot on, 0 devices connected"},
        {true, 1, L"1", L"1", L"Probe: hotspot on, 1 device connected"},
        {true, 10, L"10", L"9+", L"Probe: hotspot on, 10 devices connected"},
        {true, 99, L"99", L"9+", L"Probe: hotspot on, 99 devices connected"},
        {true, 100, L"99+", L"9+", L"Probe: hotspot on, 100 devices connected"},
    };
    for (const auto& each : kCases) {
        SCOPED_TRACE(each.devices);
        EXPECT_EQ(BadgeText(each.on, each.devices), each.badge);
        EXPECT_EQ(CompactBadgeText(each.on, each.devices), each.compact);
        EXPECT_EQ(TooltipText(L"Probe", each.on, each.devices), each.tooltip);
    }
    // The notification area shows at most 127 characters; the state is what must stay.
    const std::wstring tooltip = TooltipText(std::wstring(200, L'x'), true, 2);
    // The suffix ": hotspot on, 2 devices connected" is 33 characters, so a 127-character result
    // keeps at most 94 of the 200-character name: only the name is shortened.
    EXPECT_EQ(tooltip.size(), 127u);
    EXPECT_TRUE(tooltip.ends_with(L": hotspot on, 2 devices connected"));
}

class TrayIconTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui::test::StartToolkit(kModule); }

    // Declared before tray, so the counters are initialised before the icon whose actions write to
    // them.
    int started = 0, stopped = 0, shown = 0;
    // Actions are given in the order start, stop, show, matching the Start, Stop and Show items
    // that ChooseItem picks below.
    TrayIcon tray{{[this] { ++started; }, [this] { ++stopped; }, [this] { ++shown; }}};
};

TEST_F(TrayIconTest, TheIconIsPaintedWithTheStateItShows) {
    ASSERT_TRUE(test::HasPicture(tray));
    // The small icons of the Windows notification area carry the short form.
    const bool full = test::PictureSize(tray) >= kFullBadgeSize;
    // Below kFullBadgeSize the icon uses the compact text, so off shows nothing and 120 devices
    // shows 9+; at full size these read OFF and 99+, while 4 reads the same either way.
    EXPECT_EQ(test::IconText(tray), full ? L"OFF" : L"");
    EXPECT_EQ(test::Tooltip(tray), L"Probe: hotspot off");

    tray.SetState(true, 4);
    EXPECT_EQ(test::IconText(tray), L"4");
    EXPECT_EQ(test::Tooltip(tray), L"Probe: hotspot on, 4 devices connected");

    tray.SetState(true, 120);
    EXPECT_EQ(test::IconText(tray), full ? L"99+" : L"9+");

    tray.SetState(false, 4);
    EXPECT_EQ(test::IconText(tray), full ? L"OFF" : L"");
}

// In each row, choosing all three items calls only the enabled ones; Show stays enabled whatever
// the flags, so shown is 1 in every row.
TEST_F(TrayIconTest, EachMenuItemCallsItsActionOnlyWhileEnabled) {
    static const struct {
        bool canStart, canStop;
        int started, stopped, shown;
    } kCases[] = {
        {true, true, 1, 1, 1},
        {true, false, 1, 0, 1},
        {false, true, 0, 1, 1},
        {false, false, 0, 0, 1},
    };
    for (const auto& each : kCases) {
        SCOPED_TRACE(testing::Message() << each.canStart << each.canStop);
        // The same tray and counters serve every row, so the counts from the row before are
        // cleared first.
        started = stopped = shown = 0;
        tray.SetActionsEnabled(each.canStart, each.canStop);
        EXPECT_EQ(test::ItemEnabled(tray, test::Item::Start), each.canStart);
        EXPECT_EQ(test::ItemEnabled(tray, test::Item::Stop), each.canStop);
        EXPECT_TRUE(test::ItemEnabled(tray, test::Item::Show));
        test::ChooseItem(tray, test::Item::Start);
        test::ChooseItem(tray, test::Item::Stop);
        test::ChooseItem(tray, test::Item::Show);
        EXPECT_EQ(started, each.started);
        EXPECT_EQ(stopped, each.stopped);
        EXPECT_EQ(shown, each.shown);
    }
}

TEST_F(TrayIconTest, AClickOnTheIconShowsTheWindow) {
    test::Click(tray);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(started + stopped, 0);
}

// The window may end the icon from its own action, as closing the program from the menu would.
TEST(TrayIconLifeTest, AnActionMayEndTheIcon) {
    // Not a fixture test, so it starts the toolkit itself and owns the icon through a unique_ptr
    // that the action can reset.
    ui::test::StartToolkit(kModule);
    std::unique_ptr<TrayIcon> tray;
    bool ended = false;
    // Reads its captures after the icon is gone: the sanitizer sees it if the action was not a copy.
    tray = std::make_unique<TrayIcon>(TrayIcon::Actions{{}, {}, [&tray, &ended] {
                                                            tray.reset();
                                                            ended = true;
                                                        }});
    // Taken before the choice, because tray is null once the action has run, while ChooseItem
    // still holds this reference to the destroyed icon.
    TrayIcon& icon = *tray;
    test::ChooseItem(icon, test::Item::Show);
    EXPECT_TRUE(ended);
    EXPECT_EQ(tray, nullptr);
}

TEST(TrayIconLifeTest, MissingActionsAreNotCalled) {
    ui::test::StartToolkit(kModule);
    // Every action is an empty std::function, which throws if called, so this passes only if the
    // icon checks each action before calling it.
    TrayIcon tray(TrayIcon::Actions{});
    test::ChooseItem(tray, test::Item::Start);
    test::Click(tray);
}

} // namespace
} // namespace pondwick::tray
