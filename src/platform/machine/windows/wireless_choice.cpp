// Which of the system's two ways of hosting a network the hosted-network calls reach on this computer: the
// Wi-Fi driver's hosted network, or the system's Mobile Hotspot where the driver has none (most drivers
// shipped for Windows 10 and 11). Only Windows code lives here.
// No header of the sharing facility: its module calls ask this file's choice, which would then ask itself.
#include "platform/machine/windows/choice.h"
#include "platform/machine/windows/wireless_way.h"
#include "platform/tethering/windows/backend.h"
#include "platform/wlansvc/wlanapi.h"

#include <cstdlib>
#include <mutex>

namespace pondwick::machine {

namespace {

template <typename Function>
Function Bind(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Asks the driver through wlanapi.dll itself, not through the program's hosted-network calls, which are
// what this choice routes. Supported when the service opens and the network is not unavailable.
bool AskHostedNetworkSupported() {
    const HMODULE module = LoadLibraryExW(L"wlanapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) {
        return false;
    }
    const auto open = Bind<decltype(&::WlanOpenHandle)>(module, "WlanOpenHandle");
    const auto close = Bind<decltype(&::WlanCloseHandle)>(module, "WlanCloseHandle");
    const auto query =
        Bind<decltype(&::WlanHostedNetworkQueryStatus)>(module, "WlanHostedNetworkQueryStatus");
    const auto release = Bind<decltype(&::WlanFreeMemory)>(module, "WlanFreeMemory");
    bool supported = false;
    HANDLE client = nullptr;
    DWORD version = 0;
    if (open != nullptr && close != nullptr && query != nullptr && release != nullptr &&
        open(WLAN_API_VERSION_2_0, nullptr, &version, &client) == ERROR_SUCCESS) {
        WLAN_HOSTED_NETWORK_STATUS* status = nullptr;
        if (query(client, &status, nullptr) == ERROR_SUCCESS && status != nullptr) {
            supported = status->HostedNetworkState != wlan_hosted_network_unavailable;
            release(status);
        }
        close(client, nullptr);
    }
    FreeLibrary(module);
    return supported;
}

class IgnoredNotifications final : public wlansvc::NotificationListener {
public:
    void OnServiceNotification(const wlansvc::Notification&) override {}
};

// The backend over the system's Mobile Hotspot; `requireIt` false gives null when the system cannot open
// its tethering manager. Never destroyed: whatever runs while the process ends may still call it.
wlansvc::Backend* MakeMobileHotspotBackend(bool requireIt) {
    std::unique_ptr<wlansvc::Backend> backend =
        tethering::CreateTetheringBackend(tethering::SystemActivation());
    IgnoredNotifications ignored;
    std::unique_ptr<wlansvc::Session> probe;
    const DWORD error = backend->Open(&ignored, probe);
    if (probe) {
        probe->Close();
    }
    if (error != ERROR_SUCCESS && !requireIt) {
        OutputDebugStringW(
            L"The system's Mobile Hotspot is not available on this computer either: the hosted "
            L"network's calls are used.\n");
        return nullptr;
    }
    return backend.release();
}

} // namespace

wlansvc::Backend* MobileHotspotBackend() {
    if (SimulatedMachineChosen()) {
        return nullptr;
    }
    // The system's answers do not change while the program runs; the environment may, in tests.
    static std::once_flag askedDriver;
    static bool hostedNetworkSupported = false;
    static std::once_flag madeOptional;
    static wlansvc::Backend* optional = nullptr;
    static std::once_flag madeForced;
    static wlansvc::Backend* forced = nullptr;
    const char* environment = std::getenv("PONDWICK_ENVIRONMENT");
    const WirelessWay way = ChooseWirelessWay(
        environment,
        [] {
            std::call_once(askedDriver, [] {
                hostedNetworkSupported = AskHostedNetworkSupported();
                if (!hostedNetworkSupported) {
                    OutputDebugStringW(L"The Wi-Fi driver has no hosted network.\n");
                }
            });
            return hostedNetworkSupported;
        },
        [] {
            std::call_once(madeOptional, [] { optional = MakeMobileHotspotBackend(false); });
            return optional != nullptr;
        });
    if (way == WirelessWay::HostedNetwork) {
        return nullptr;
    }
    if (optional != nullptr) {
        return optional;
    }
    std::call_once(madeForced, [] { forced = MakeMobileHotspotBackend(true); });
    return forced;
}

wlansvc::Backend* ActiveMobileHotspotBackend() {
    if (wlansvc::TestingBackendInstalled()) {
        wlansvc::Backend& installed = wlansvc::CurrentBackend();
        return tethering::IsTetheringBackend(installed) ? &installed : nullptr;
    }
    return MobileHotspotBackend();
}

} // namespace pondwick::machine
