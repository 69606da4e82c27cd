#include "clients/ArpTable.h"

std::u16string WidenArpOutput(std::string_view bytes) {
    std::u16string wide;
    wide.reserve(bytes.size());
    for (const char byte : bytes) {
        wide.push_back(static_cast<char16_t>(static_cast<signed char>(byte)));
    }
    return wide;
}

std::u16string_view FindIpAddressInArpTable(std::u16string_view table, std::u16string_view macPiece) {
    // Empty pieces can neither match a physical address nor stand as the IP address, so the pieces are
    // walked without keeping them: only the last non-empty piece before the current one matters.
    std::u16string_view lastNonEmpty;
    std::size_t start = 0;
    while (start <= table.size()) {
        std::size_t end = table.find(u' ', start);
        if (end == std::u16string_view::npos) {
            end = table.size();
        }
        const std::u16string_view piece = table.substr(start, end - start);
        if (!piece.empty()) {
            if (piece == macPiece) {
                return lastNonEmpty.substr(0, lastNonEmpty.find(u'\0'));
            }
            lastNonEmpty = piece;
        }
        start = end + 1;
    }
    return {};
}
