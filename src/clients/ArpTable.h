// Reading the table that "arp -a" prints: the IP address on the row of a physical address.
#pragma once

#include "platform/win/types.h"

#include <string>
#include <string_view>

// Widens the tool's bytes one by one without code-page conversion: a byte below 0x80 keeps its value, a byte
// from 0x80 up becomes 0xFF00 plus the byte, as a signed character widens.
WString WidenArpOutput(std::string_view bytes);

// Cuts `table` at every space (tabs and line breaks stay inside the pieces) and looks for the first piece
// equal to `macPiece`. Returns the nearest non-empty piece before it, cut at a NUL, or an empty view when no
// piece matches, the match is the first piece, or only empty pieces stand before it. The first listing of a
// physical address wins.
WStringView FindIpAddressInArpTable(WStringView table, WStringView macPiece);
