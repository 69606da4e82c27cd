// What the tray icon says, in its picture and its tooltip. Only portable code lives here.
#pragma once

#include <string>

namespace pondwick::tray {

// The few characters painted on the icon: the number of devices while the hotspot is on ("0" to "99", then
// "99+", which still fits), "OFF" while it is off.
std::wstring BadgeText(bool on, int devices);
// The same for an icon too small for it (under kFullBadgeSize pixels, as the Windows notification area's at
// normal scale): nothing while off, where the grey picture says it, and "9+" above nine devices.
inline constexpr int kFullBadgeSize = 24;
std::wstring CompactBadgeText(bool on, int devices);

// The tooltip, in words: "<program>: hotspot on, 1 device connected" or "<program>: hotspot off". At most 127
// characters, the most the Windows notification area shows; a long program name is cut.
std::wstring TooltipText(const std::wstring& program, bool on, int devices);

} // namespace pondwick::tray
