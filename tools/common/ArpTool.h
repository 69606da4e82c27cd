// The `arp` console tool: the ARP table in the layout the address resolver reads.
#pragma once

#include "tools/common/HostedNetworkControl.h"

#include <string>
#include <string_view>
#include <vector>

namespace pondwick::tools {

// One interface block: "Interface: <address> --- 0x<index>", the column header, then one row per entry
// indented by two spaces, columns padded with spaces, physical addresses in lower-case hyphenated pairs.
std::string FormatArpInterface(const ArpInterface& table);

// Interface addresses and indices by device name, for reading the kernel's table.
struct DeviceInfo {
    std::string name;
    std::string address;
    unsigned index = 0;
};

// The complete entries of /proc/net/arp, one interface per device in order of first appearance. Devices
// without an IPv4 address in `devices` are listed with 0.0.0.0 and index 0; incomplete entries are left out.
std::vector<ArpInterface> ParseKernelArpTable(std::string_view procText,
                                              const std::vector<DeviceInfo>& devices);

// The whole tool. `control` is null when the wireless service cannot be used (`controlError` says why).
// Returns the exit code.
int RunArp(const std::vector<std::string>& arguments, HostedNetworkControl* control,
           const std::string& controlError, std::string_view procArpText,
           const std::vector<DeviceInfo>& devices, std::string& out, std::string& err);

} // namespace pondwick::tools
