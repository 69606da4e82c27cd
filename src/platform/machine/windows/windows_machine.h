// The machine the program runs on, on Windows, and the one choice of it. Only Windows declarations live
// here; the machines themselves are one file each beside this one.
#pragma once

#include "platform/sharing/backend.h"
#include "platform/win/types.h"

#include <memory>
#include <string_view>

namespace pondwick::machine {

enum class WindowsMachineKind {
    System,    // this computer's own system calls (the default)
    Simulated, // "sim": the simulated machine hosted inside the program
};

// The machine a value of PONDWICK_ENVIRONMENT names: "sim" is the simulated one; any other value, or none,
// is this computer.
WindowsMachineKind ChooseWindowsMachine(const char* fromEnvironment);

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

class WindowsMachine {
public:
    WindowsMachine() = default;
    WindowsMachine(const WindowsMachine&) = delete;
    WindowsMachine& operator=(const WindowsMachine&) = delete;
    virtual ~WindowsMachine() = default;

    // Fills the version of `info`, whose size field is right and whose other fields are zero. FALSE with the
    // last error set when the version cannot be read.
    virtual BOOL QueryVersion(OSVERSIONINFOW* info) = 0;
    // The backend behind the simulated sharing objects, which also answers which sharing calls are armed to
    // fail.
    virtual std::unique_ptr<sharing::SharingBackend> CreateSharingBackend() = 0;
};

// The machine PONDWICK_ENVIRONMENT names, looked up on every call so that a test can change it. Every machine
// lives until the process ends.
WindowsMachine& CurrentWindowsMachine();

// The machines themselves.
WindowsMachine& SystemMachine();
WindowsMachine& SimulatedMachine();

} // namespace pondwick::machine
