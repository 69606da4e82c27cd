// The arp tool reads the kernel's ARP table and prints it in the layout the program's address resolver reads.
// Whatever the table holds, the tool lists only complete entries, groups them by device in order of first
// appearance, and prints rows from which the resolver reads back the address of each physical address.
#include "FuzzCheck.h"
#include "clients/ArpTable.h"
#include "tools/common/ArpTool.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using pondwick::tools::ArpEntry;
using pondwick::tools::ArpInterface;
using pondwick::tools::DeviceInfo;

const std::vector<DeviceInfo> kDevices = {
    {"lo", "127.0.0.1", 1}, {"eth0", "10.0.0.2", 2}, {"wlan0", "192.168.137.1", 29}};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSpace(line[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && !IsSpace(line[i])) {
            ++i;
        }
        if (i > start) {
            fields.push_back(line.substr(start, i - start));
        }
    }
    return fields;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsDotted(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789.") == std::string_view::npos;
}

// "0x" and one to eight hexadecimal digits, as the kernel prints its flags.
bool IsKernelFlags(std::string_view text) {
    if (text.size() < 3 || text.size() > 10 || text.substr(0, 2) != "0x") {
        return false;
    }
    for (const char c : text.substr(2)) {
        if (!IsHexDigit(c)) {
            return false;
        }
    }
    return true;
}

// Six two-digit hexadecimal pairs joined by colons, as the kernel prints a physical address.
bool IsKernelMac(std::string_view text, std::array<std::uint8_t, 6>& mac) {
    if (text.size() != 17) {
        return false;
    }
    for (std::size_t i = 0; i < 6; ++i) {
        const std::string_view pair = text.substr(i * 3, 2);
        if (!IsHexDigit(pair[0]) || !IsHexDigit(pair[1]) || (i < 5 && text[i * 3 + 2] != ':')) {
            return false;
        }
        mac[i] = static_cast<std::uint8_t>(std::strtoul(std::string(pair).c_str(), nullptr, 16));
    }
    return true;
}

// The table as the kernel's format describes it, or false when a line with all six columns is not in
// that format (the tool may then list or skip it).
bool Reference(std::string_view text, std::vector<ArpInterface>& interfaces) {
    std::vector<std::string_view> names;
    const std::size_t firstBreak = text.find('\n');
    text.remove_prefix(firstBreak == std::string_view::npos ? text.size() : firstBreak + 1);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::vector<std::string_view> fields = Fields(line);
        if (fields.size() < 6) {
            continue;
        }
        ArpEntry entry;
        if (!IsDotted(fields[0]) || !IsKernelFlags(fields[2]) || !IsKernelMac(fields[3], entry.mac)) {
            return false;
        }
        const unsigned long flags = std::strtoul(std::string(fields[2]).c_str(), nullptr, 16);
        if ((flags & 0x2) == 0) {
            continue;
        }
        entry.address = fields[0];
        entry.isStatic = (flags & 0x4) != 0;
        std::size_t slot = 0;
        while (slot < names.size() && names[slot] != fields[5]) {
            ++slot;
        }
        if (slot == names.size()) {
            ArpInterface added{"0.0.0.0", 0, {}};
            for (const DeviceInfo& device : kDevices) {
                if (device.name == fields[5]) {
                    added.address = device.address;
                    added.index = device.index;
                }
            }
            names.push_back(fields[5]);
            interfaces.push_back(std::move(added));
        }
        interfaces[slot].entries.push_back(std::move(entry));
    }
    return true;
}

bool SameTable(const std::vector<ArpInterface>& a, const std::vector<ArpInterface>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].address != b[i].address || a[i].index != b[i].index ||
            a[i].entries.size() != b[i].entries.size()) {
            return false;
        }
        for (std::size_t j = 0; j < a[i].entries.size(); ++j) {
            const ArpEntry& x = a[i].entries[j];
            const ArpEntry& y = b[i].entries[j];
            if (x.address != y.address || x.mac != y.mac || x.isStatic != y.isStatic) {
                return false;
            }
        }
    }
    return true;
}

std::string MacText(const std::array<std::uint8_t, 6>& mac) {
    char text[18];
    std::snprintf(text, sizeof text, "%02x-%02x-%02x-%02x-%02x-%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
                  mac[5]);
    return text;
}

} // namespace

// The input is the text of /proc/net/arp.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<ArpInterface> interfaces = pondwick::tools::ParseKernelArpTable(text, kDevices);

    std::vector<ArpInterface> expected;
    if (Reference(text, expected)) {
        FUZZ_CHECK(SameTable(interfaces, expected));
    }

    std::string output;
    std::vector<const ArpEntry*> rows; // in the order they are printed
    bool allDotted = true;
    for (const ArpInterface& table : interfaces) {
        FUZZ_CHECK(!table.entries.empty());
        const std::string block = pondwick::tools::FormatArpInterface(table);
        // The blank line, the interface line, the column titles, then one line a row.
        std::size_t lines = 0;
        for (const char c : block) {
            lines += c == '\n';
        }
        FUZZ_CHECK(lines == 3 + table.entries.size());
        for (const ArpEntry& entry : table.entries) {
            FUZZ_CHECK(!entry.address.empty());
            FUZZ_CHECK(text.find(entry.address) != std::string_view::npos);
            allDotted = allDotted && IsDotted(entry.address);
            rows.push_back(&entry);
        }
        output += block;
    }

    // Addresses the resolver can tell from the other columns: each physical address leads back to the
    // address of its first row.
    if (allDotted) {
        const WString table = WidenArpOutput(output);
        for (const ArpEntry* row : rows) {
            const ArpEntry* first = row;
            for (const ArpEntry* other : rows) {
                if (other->mac == row->mac) {
                    first = other;
                    break;
                }
            }
            const WString found(FindIpAddressInArpTable(table, WidenArpOutput(MacText(row->mac))));
            FUZZ_CHECK(found == WidenArpOutput(first->address));
        }
    }
    return 0;
}
