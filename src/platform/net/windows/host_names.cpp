// Reverse lookups on Windows: the clients of the system's Mobile Hotspot are named as the system names them,
// every other address by the system's resolver. Only Windows code lives here.
#include "platform/machine/windows/choice.h"
#include "platform/net/sockets.h"
#include "platform/tethering/windows/backend.h"

#include <algorithm>
#include <cstring>
#include <iphlpapi.h>
#include <string>
#include <vector>

// Below, the system's own call.
#undef gethostbyaddr

namespace {

// One thread's answer, kept until that thread's next call, as the system keeps its own.
struct HostEntryStorage {
    HOSTENT entry{};
    std::string name;
    char address[4]{};
    char* addresses[2]{};
    char* aliases[1]{};
};
thread_local HostEntryStorage t_entry;

// The physical address the system's neighbour table holds for `address`; false when it holds none.
bool NeighbourOf(const std::array<BYTE, 4>& address, std::array<BYTE, 6>& mac) {
    ULONG size = 0;
    if (GetIpNetTable(nullptr, &size, FALSE) != ERROR_INSUFFICIENT_BUFFER || size == 0) {
        return false;
    }
    std::vector<BYTE> buffer(size);
    auto* table = reinterpret_cast<MIB_IPNETTABLE*>(buffer.data());
    if (GetIpNetTable(table, &size, FALSE) != NO_ERROR) {
        return false;
    }
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const MIB_IPNETROW& row = table->table[i];
        if (row.dwPhysAddrLen == 6 && row.dwType != MIB_IPNET_TYPE_INVALID &&
            std::memcmp(&row.dwAddr, address.data(), 4) == 0) {
            std::copy_n(row.bPhysAddr, 6, mac.begin());
            return true;
        }
    }
    return false;
}

// The client of the system's hotspot at `address`: by the addresses the system gave, else by the neighbour
// table's physical address. Null when the address is none of its clients'.
const pondwick::tethering::SeenClient* ClientAt(const std::vector<pondwick::tethering::SeenClient>& clients,
                                                const std::array<BYTE, 4>& address) {
    for (const auto& client : clients) {
        if (std::find(client.addresses.begin(), client.addresses.end(), address) != client.addresses.end()) {
            return &client;
        }
    }
    std::array<BYTE, 6> mac{};
    if (clients.empty() || !NeighbourOf(address, mac)) {
        return nullptr;
    }
    for (const auto& client : clients) {
        if (client.mac == mac) {
            return &client;
        }
    }
    return nullptr;
}

// The system's texts are UTF-16; the caller reads the name as UTF-8.
std::string Utf8(const std::wstring& text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr,
                                           0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(std::max(length, 0)), '\0');
    if (length > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), narrow.data(), length,
                            nullptr, nullptr);
    }
    return narrow;
}

} // namespace

HOSTENT* WSAAPI PondwickGetHostByAddr(const char* address, int length, int type) {
    pondwick::wlansvc::Backend* hotspot = address != nullptr && length == 4 && type == AF_INET
                                              ? pondwick::machine::ActiveMobileHotspotBackend()
                                              : nullptr;
    if (hotspot == nullptr) {
        return gethostbyaddr(address, length, type);
    }
    std::array<BYTE, 4> bytes{};
    std::memcpy(bytes.data(), address, 4);
    const std::vector<pondwick::tethering::SeenClient> clients =
        pondwick::tethering::LastSeenClients(*hotspot);
    const pondwick::tethering::SeenClient* client = ClientAt(clients, bytes);
    if (client == nullptr) {
        return gethostbyaddr(address, length, type);
    }
    // A client the system gave no name has none: a name server would only guess.
    if (client->hostNames.empty() || client->hostNames.front().empty()) {
        WSASetLastError(WSAHOST_NOT_FOUND);
        return nullptr;
    }
    HostEntryStorage& storage = t_entry;
    storage.name = Utf8(client->hostNames.front());
    std::memcpy(storage.address, address, 4);
    storage.addresses[0] = storage.address;
    storage.addresses[1] = nullptr;
    storage.aliases[0] = nullptr;
    storage.entry.h_name = storage.name.data();
    storage.entry.h_aliases = storage.aliases;
    storage.entry.h_addrtype = AF_INET;
    storage.entry.h_length = 4;
    storage.entry.h_addr_list = storage.addresses;
    return &storage.entry;
}
