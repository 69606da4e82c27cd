#include "clients/ArpTable.h"

WString WidenArpOutput(std::string_view bytes) {
    WString wide;
    wide.reserve(bytes.size());
    for (const char byte : bytes) {
        wide.push_back(static_cast<WCHAR>(static_cast<signed char>(byte)));
    }
    return wide;
}

WStringView FindIpAddressInArpTable(WStringView table, WStringView macPiece) {
    // Empty pieces can neither match a physical address nor stand as the IP address, so the pieces are
    // walked without keeping them: only the last non-empty piece before the current one matters.
    WStringView lastNonEmpty;
    std::size_t start = 0;
    while (start <= table.size()) {
        std::size_t end = table.find(TEXT(' '), start);
        if (end == WStringView::npos) {
            end = table.size();
        }
        const WStringView piece = table.substr(start, end - start);
        if (!piece.empty()) {
            if (piece == macPiece) {
                return lastNonEmpty.substr(0, lastNonEmpty.find(TEXT('\0')));
            }
            lastNonEmpty = piece;
        }
        start = end + 1;
    }
    return {};
}
