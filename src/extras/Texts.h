// The extras' texts: sizes, rates, durations and MAC addresses as the window shows them.
#pragma once

#include "platform/devices/devices.h"
#include "platform/ui/types.h"

#include <cstdint>
#include <string>

namespace pondwick::extras {

// Decimal units, as a network's amounts are counted: "512 B", "1.2 kB", "34 MB" (three digits at most).
CString FormatBytes(std::uint64_t bytes);
// The same per second: "0 B/s", "12 kB/s".
CString FormatRate(double bytesPerSecond);
// "0:05", "12:34", "1:02:03": minutes and seconds, with hours in front when there are any.
CString FormatDuration(std::int64_t seconds);
// "02-11-22-33-44-01", as the client list writes a MAC address.
CString FormatMac(const devices::MacAddress& mac);
// The system's wide text (a platform reason) as the window's text, and back.
CString FromWide(const std::wstring& text);
std::wstring ToWide(const CString& text);

} // namespace pondwick::extras
