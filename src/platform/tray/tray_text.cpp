// What the tray icon says. Only portable code lives here.
#include "platform/tray/tray_text.h"

#include <algorithm>

namespace pondwick::tray {

namespace {
constexpr int kMostShown = 99;
// The longest tooltip, in characters, that TooltipText returns.
constexpr std::size_t kTooltipLimit = 127;
} // namespace

std::wstring BadgeText(bool on, int devices) {
    if (!on) {
        return L"OFF";
    }
    // Treats negative counts as 0. 150 devices become "99+".
    devices = std::max(devices, 0);
    return devices > kMostShown ? std::to_wstring(kMostShown) + L"+" : std::to_wstring(devices);
}

std::wstring CompactBadgeText(bool on, int devices) {
    if (!on) {
        return {};
    }
    devices = std::max(devices, 0);
    return devices > 9 ? L"9+" : std::to_wstring(devices);
}

std::wstring TooltipText(const std::wstring& program, bool on, int devices) {
    std::wstring state;
    if (!on) {
        state = L": hotspot off";
    } else {
        devices = std::max(devices, 0);
        state = L": hotspot on, " + std::to_wstring(devices) + (devices == 1 ? L" device" : L" devices") +
                L" connected";
    }
    // Keeps the state part whole and cuts the program name to the room left. A 130-character name
    // with ": hotspot off" (13 characters) keeps its first 114.
    return program.substr(0, kTooltipLimit - std::min(state.size(), kTooltipLimit)) + state;
}

} // namespace pondwick::tray
