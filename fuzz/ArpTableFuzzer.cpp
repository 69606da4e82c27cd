// The device resolver reads the output of "arp -a", which any process on the machine can shape (the table
// holds what the network told it). The reader must find the same address as a plain reading of its contract
// and never point outside the table.
#include "FuzzCheck.h"
#include "clients/ArpTable.h"

#include <string_view>
#include <vector>

namespace {

// The contract read literally: split at every space, find the first non-empty piece equal to the physical
// address, and take the nearest non-empty piece before it, cut at a NUL.
WStringView Reference(WStringView table, WStringView macPiece) {
    std::vector<WStringView> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= table.size(); ++i) {
        if (i == table.size() || table[i] == TEXT(' ')) {
            if (i > start) {
                pieces.push_back(table.substr(start, i - start));
            }
            start = i + 1;
        }
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i] == macPiece) {
            if (i == 0) {
                return {};
            }
            const WStringView ip = pieces[i - 1];
            return ip.substr(0, ip.find(TEXT('\0')));
        }
    }
    return {};
}

} // namespace

// The input is the physical address to look for, a line break, and the tool's output.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\n');
    const std::string_view macBytes =
        cut == std::string_view::npos ? std::string_view() : input.substr(0, cut);
    const std::string_view output = cut == std::string_view::npos ? input : input.substr(cut + 1);

    const WString table = WidenArpOutput(output);
    FUZZ_CHECK(table.size() == output.size());
    for (std::size_t i = 0; i < output.size(); ++i) {
        const auto byte = static_cast<unsigned char>(output[i]);
        FUZZ_CHECK(table[i] == (byte < 0x80 ? byte : 0xFF00 + byte));
    }

    const WString mac = WidenArpOutput(macBytes);
    const WStringView ip = FindIpAddressInArpTable(table, mac);
    if (!ip.empty()) {
        // A view into the table, so that the caller copies it before the table goes.
        FUZZ_CHECK(ip.data() >= table.data() && ip.data() + ip.size() <= table.data() + table.size());
        FUZZ_CHECK(ip.find(TEXT(' ')) == WStringView::npos);
        FUZZ_CHECK(ip.find(TEXT('\0')) == WStringView::npos);
    }
    FUZZ_CHECK(ip == Reference(table, mac));
    return 0;
}
