/*
 * Turns ARP data into the resolver's text layout. FormatArpInterface writes one interface block,
 * and ParseKernelArpTable groups the complete rows of /proc/net/arp by device. RunArp checks the
 * command line, prints the service's hosted-network table first, then each kernel table whose
 * interface address differs from the hosted one. A service that cannot be reached only adds a
 * warning to `err` and leaves the kernel part; the exit code is 1 only for a bad command line.
 */
#include "tools/common/ArpTool.h"

#include <cstdio>
#include <sstream>

namespace pondwick::tools {
namespace {

constexpr std::size_t kColumnWidth = 22;
// Bits of the hexadecimal flags column of /proc/net/arp: complete means the hardware address is
// resolved, permanent means a static entry.
constexpr unsigned kFlagComplete = 0x2;
constexpr unsigned kFlagPermanent = 0x4;

// Pads to 22 columns, so a 13-character address gets 9 spaces.
void AppendPadded(std::string& line, const std::string& text) {
    line += text;
    // At least one space, so that the resolver always sees the columns as pieces of their own.
    line.append(text.size() < kColumnWidth ? kColumnWidth - text.size() : 1, ' ');
}

std::string FormatMac(const std::array<std::uint8_t, 6>& mac) {
    // Six hyphenated pairs make 17 characters, plus the terminating NUL.
    char text[18];
    std::snprintf(text, sizeof text, "%02x-%02x-%02x-%02x-%02x-%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
                  mac[5]);
    return text;
}

bool ParseColonMac(const std::string& text, std::array<std::uint8_t, 6>& mac) {
    unsigned bytes[6];
    char tail = 0;
    // The trailing %c turns any extra text into a seventh conversion, so only six colon-separated
    // pairs of at most two hex digits each, with nothing after them, give 6.
    if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &bytes[0], &bytes[1], &bytes[2], &bytes[3],
                    &bytes[4], &bytes[5], &tail) != 6) {
        return false;
    }
    for (int i = 0; i < 6; ++i) {
        mac[i] = static_cast<std::uint8_t>(bytes[i]);
    }
    return true;
}

constexpr char kUsage[] =
    "Displays the ARP table in the layout of the address resolver.\n"
    "\n"
    "Usage: arp -a\n"
    "\n"
    "  -a    Lists the clients of the hosted network, then the rest of the kernel's table.\n";

} // namespace

std::string FormatArpInterface(const ArpInterface& table) {
    char index[16];
    // The index is shown in hex, so 12 becomes 0xc.
    std::snprintf(index, sizeof index, "0x%x", table.index);
    std::string text = "\nInterface: " + table.address + " --- " + index + "\n";
    text += "  Internet Address      Physical Address      Type\n";
    for (const ArpEntry& entry : table.entries) {
        std::string line = "  ";
        AppendPadded(line, entry.address);
        AppendPadded(line, FormatMac(entry.mac));
        line += entry.isStatic ? "static" : "dynamic";
        text += line + "\n";
    }
    return text;
}

std::vector<ArpInterface> ParseKernelArpTable(std::string_view procText,
                                              const std::vector<DeviceInfo>& devices) {
    std::vector<ArpInterface> interfaces;
    std::vector<std::string> names; // the device of each entry in `interfaces`
    std::istringstream lines{std::string(procText)};
    std::string line;
    std::getline(lines, line); // the column titles
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string address, hardwareType, flagsText, mac, mask, device;
        // Rows with fewer than six fields are skipped.
        if (!(fields >> address >> hardwareType >> flagsText >> mac >> mask >> device)) {
            continue;
        }
        // Base 16 also accepts the 0x prefix of the kernel's column, so 0x6 is complete and
        // permanent.
        const unsigned flags = static_cast<unsigned>(std::strtoul(flagsText.c_str(), nullptr, 16));
        ArpEntry entry;
        entry.address = address;
        entry.isStatic = (flags & kFlagPermanent) != 0;
        // Incomplete entries and unreadable hardware addresses are dropped before any interface is
        // made, so every interface returned has at least one entry.
        if ((flags & kFlagComplete) == 0 || !ParseColonMac(mac, entry.mac)) {
            continue;
        }
        // A linear search over the devices seen so far keeps the interfaces in order of first
        // appearance, with `names` parallel to `interfaces`.
        std::size_t slot = 0;
        while (slot < names.size() && names[slot] != device) {
            ++slot;
        }
        if (slot == names.size()) {
            ArpInterface added{"0.0.0.0", 0, {}};
            for (const DeviceInfo& info : devices) {
                if (info.name == device) {
                    added.address = info.address;
                    added.index = info.index;
                    break;
                }
            }
            names.push_back(device);
            interfaces.push_back(std::move(added));
        }
        interfaces[slot].entries.push_back(std::move(entry));
    }
    return interfaces;
}

int RunArp(const std::vector<std::string>& arguments, HostedNetworkControl* control,
           const std::string& controlError, std::string_view procArpText,
           const std::vector<DeviceInfo>& devices, std::string& out, std::string& err) {
    if (arguments.size() != 1 || (arguments[0] != "-a" && arguments[0] != "-g")) {
        err += kUsage;
        return 1;
    }
    bool any = false;
    // Set only when the service's table was read, even if that table has no entries, so the hosted
    // interface's kernel table is still skipped.
    std::string hostedAddress;
    if (control == nullptr) {
        // Without the service the tool still shows the kernel's table and exits with 0.
        err += "arp: " + controlError + " Showing the kernel's table only.\n";
    } else {
        ArpInterface hosted;
        std::string error;
        if (!control->ReadArpTable(hosted, error)) {
            err += "arp: " + error + " Showing the kernel's table only.\n";
        } else {
            hostedAddress = hosted.address;
            if (!hosted.entries.empty()) {
                out += FormatArpInterface(hosted);
                any = true;
            }
        }
    }
    for (const ArpInterface& table : ParseKernelArpTable(procArpText, devices)) {
        // The service has listed the hosted network's interface already (on this computer's own machine it
        // is one of the kernel's).
        if (table.address == hostedAddress) {
            continue;
        }
        out += FormatArpInterface(table);
        any = true;
    }
    // Set only when a block was printed.
    if (!any) {
        out += "No ARP Entries Found.\n";
    }
    return 0;
}

} // namespace pondwick::tools
