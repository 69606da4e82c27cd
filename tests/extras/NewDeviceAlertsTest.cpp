// The decision to alert: only for devices never seen before, with their name when it is found in time, never
// once switched off.
#include "extras/NewDeviceAlerts.h"

#include <gtest/gtest.h>

namespace pondwick::extras {
namespace {

using namespace std::chrono_literals;

constexpr devices::MacAddress kMac = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};

TEST(NewDeviceAlertsTest, OnlyNewDevicesAlertWithTheirNameWhenFoundInTime) {
    static const struct {
        const char* what;
        bool enabled;
        bool isNew;
        std::chrono::seconds nameAfter; // when the window finds the name; 0: never
        std::chrono::seconds waited;    // how long the ticks go on
        std::vector<CString> expected;  // alert bodies
    } kCases[] = {
        {"a known device", true, false, 1s, 10s, {}},
        {"alerts switched off", false, true, 1s, 10s, {}},
        {"new, named in time", true, true, 2s, 10s, {TEXT("Mia's phone (02-11-22-33-44-55)")}},
        {"new, never named", true, true, 0s, 10s, {TEXT("02-11-22-33-44-55")}},
        {"new, named too late", true, true, 7s, 10s, {TEXT("02-11-22-33-44-55")}},
        {"new, still waiting", true, true, 0s, 3s, {}},
    };
    for (const auto& c : kCases) {
        auto now = std::chrono::steady_clock::time_point{} + 1h;
        const auto joined = now;
        std::vector<CString> bodies;
        NewDeviceAlerts alerts(
            [&](const CString& title, const CString& body) {
                EXPECT_EQ(title, NewDeviceAlerts::Title());
                bodies.push_back(body);
            },
            [&](const devices::MacAddress&) {
                return c.nameAfter != 0s && now - joined >= c.nameAfter ? CString(TEXT("Mia's phone"))
                                                                        : CString();
            },
            [&] { return now; });
        alerts.SetEnabled(c.enabled);
        alerts.OnJoined(kMac, c.isNew);
        for (auto step = 0s; step <= c.waited; step += 1s) {
            now = joined + step;
            alerts.OnTick();
        }
        EXPECT_EQ(bodies, c.expected) << c.what;
    }
}

// A new device that leaves before its name is found is told of at once; switching alerts off drops one that
// waits.
TEST(NewDeviceAlertsTest, LeavingSendsAtOnceAndSwitchingOffDropsWhatWaits) {
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    std::vector<CString> bodies;
    NewDeviceAlerts alerts([&](const CString&, const CString& body) { bodies.push_back(body); },
                           [](const devices::MacAddress&) { return CString(); }, [&] { return now; });
    alerts.OnJoined(kMac, true);
    alerts.OnLeft(kMac);
    EXPECT_EQ(bodies, std::vector<CString>{TEXT("02-11-22-33-44-55")});

    alerts.OnJoined(kMac, true);
    alerts.SetEnabled(false);
    now += 10s;
    alerts.OnTick();
    alerts.OnLeft(kMac);
    EXPECT_EQ(bodies.size(), 1u);
}

} // namespace
} // namespace pondwick::extras
