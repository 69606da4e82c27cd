// The choice between the system's two ways of hosting a network. Apart from the machine's header on purpose:
// the file that asks the driver must call the system's own module calls, which the sharing facility's
// headers replace with its own. Only Windows declarations live here.
#pragma once

#include <string_view>

namespace pondwick::machine {

// How this computer hosts a network: the hosted network of its Wi-Fi driver, or the system's Mobile Hotspot
// (Windows 10 and later) where the driver has none.
enum class WirelessWay {
    HostedNetwork,
    MobileHotspot,
};

// PONDWICK_ENVIRONMENT "hostednetwork" or "mobilehotspot" forces one. Otherwise the hosted network when the
// driver supports it, else the Mobile Hotspot when the system has it, else the hosted network, whose calls
// then fail and say why as they always have. Each question is asked only when the answer matters.
template <typename HostedNetworkSupported, typename MobileHotspotPresent>
WirelessWay ChooseWirelessWay(const char* fromEnvironment, HostedNetworkSupported hostedNetworkSupported,
                              MobileHotspotPresent mobileHotspotPresent) {
    const std::string_view value = fromEnvironment != nullptr ? fromEnvironment : "";
    if (value == "hostednetwork") {
        return WirelessWay::HostedNetwork;
    }
    if (value == "mobilehotspot") {
        return WirelessWay::MobileHotspot;
    }
    if (hostedNetworkSupported() || !mobileHotspotPresent()) {
        return WirelessWay::HostedNetwork;
    }
    return WirelessWay::MobileHotspot;
}

} // namespace pondwick::machine
