// Which way of hosting a network this computer gets, and that under Wine (whose driver has no hosted
// network and whose system has no Mobile Hotspot) the program falls back to the hosted network's calls.
#include "platform/machine/windows/choice.h"

#include "platform/machine/windows/windows_machine.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace pondwick::machine {
namespace {

TEST(WirelessWayChoice, TheDriversHostedNetworkFirstThenTheMobileHotspot) {
    const struct {
        const char* environment;
        bool hostedNetwork;
        bool mobileHotspot;
        WirelessWay chosen;
        int questions; // how many of the two questions were asked
    } table[] = {
        {nullptr, true, true, WirelessWay::HostedNetwork, 1},
        {nullptr, false, true, WirelessWay::MobileHotspot, 2},
        {nullptr, false, false, WirelessWay::HostedNetwork, 2},
        {"", false, true, WirelessWay::MobileHotspot, 2},
        {"hostednetwork", false, true, WirelessWay::HostedNetwork, 0},
        {"mobilehotspot", true, false, WirelessWay::MobileHotspot, 0},
        {"linux", true, true, WirelessWay::HostedNetwork, 1},
    };
    for (const auto& row : table) {
        int questions = 0;
        const WirelessWay chosen = ChooseWirelessWay(
            row.environment,
            [&] {
                ++questions;
                return row.hostedNetwork;
            },
            [&] {
                ++questions;
                return row.mobileHotspot;
            });
        const char* name = row.environment != nullptr ? row.environment : "(none)";
        EXPECT_EQ(chosen, row.chosen) << name << " " << row.hostedNetwork << row.mobileHotspot;
        EXPECT_EQ(questions, row.questions) << name;
    }
}

// Wine registers no tethering manager: asked for real, the program keeps the hosted network's calls.
TEST(WirelessWayChoice, WithoutEitherTheHostedNetworksCallsStay) {
    const char* kept = std::getenv("PONDWICK_ENVIRONMENT");
    const std::string saved = kept != nullptr ? kept : "";
    _putenv_s("PONDWICK_ENVIRONMENT", "");
    EXPECT_EQ(MobileHotspotBackend(), nullptr);
    _putenv_s("PONDWICK_ENVIRONMENT", "sim");
    EXPECT_EQ(MobileHotspotBackend(), nullptr);
    _putenv_s("PONDWICK_ENVIRONMENT", saved.c_str());
}

} // namespace
} // namespace pondwick::machine
