// Start-up counting, address parsing and the thread-local lookup results. Only portable code lives here.
#include "platform/net/sockets.h"

#include "platform/net/hostnames.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// Counts successful WSAStartup calls that no WSACleanup has matched yet. gethostbyaddr refuses to
// run while it is zero.
std::atomic<int> g_startups{0};
// Kept per thread, so one thread's failure never changes what another thread's WSAGetLastError
// reports. Only failing calls write it.
thread_local int t_lastError = 0;

std::mutex g_sourceMutex;
std::shared_ptr<pondwick::net::HostNameSource> g_source; // guarded by g_sourceMutex
// Separates "not picked yet" from "picked as null". Once SetHostNameSource or the first lookup has
// chosen, a null source also stays, and lookups then go straight to the system's reverse lookup.
bool g_sourceChosen = false;                             // guarded by g_sourceMutex

// One thread's result of gethostbyaddr, kept until that thread's next call.
struct HostEntryStorage {
    std::string name;
    char address[4] = {};
    // A single null entry, so the alias list is empty.
    char* aliases[1] = {nullptr};
    // The first entry is pointed at `address` on each success. The second stays null and ends the
    // list.
    char* addresses[2] = {nullptr, nullptr};
    // Its pointers refer to the fields above in the same thread_local object, so they stay valid
    // until this thread's next successful lookup overwrites them.
    HOSTENT entry{};
};

thread_local HostEntryStorage t_hostEntry;

// Picks the default source only on first use and only if nothing was set before. The shared_ptr
// copy it returns keeps the source alive through a lookup even if SetHostNameSource replaces it
// meanwhile.
std::shared_ptr<pondwick::net::HostNameSource> CurrentSource() {
    std::lock_guard lock(g_sourceMutex);
    if (!g_sourceChosen) {
        g_source = pondwick::net::DefaultHostNameSource();
        g_sourceChosen = true;
    }
    return g_source;
}

// One part of a dotted address: decimal, octal after a leading 0, hexadecimal after 0x. Moves `text` past it.
bool ParsePart(const char*& text, std::uint64_t* value) {
    // For example, "0x1F" reads as 31 and "017" as 15. A bare "0" reads as octal zero with one
    // digit.
    unsigned base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
    } else if (text[0] == '0') {
        base = 8;
    }
    std::uint64_t result = 0;
    int digits = 0;
    for (;; ++text) {
        unsigned digit = 0;
        const char c = *text;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            break;
        }
        // A digit the base does not allow, such as '8' in "018", fails the whole address instead
        // of ending the part.
        if (digit >= base) {
            return false;
        }
        result = result * base + digit;
        // Checked after every digit, so the 64-bit result never overflows on the next multiply and
        // add.
        if (result > 0xFFFFFFFFu) {
            return false;
        }
        ++digits;
    }
    *value = result;
    // An empty part gives no digits and fails. This covers "1..2", a trailing dot and a bare "0x".
    return digits > 0;
}

} // namespace

int WSAStartup(WORD versionRequested, WSADATA* data) {
    // The low byte is the major version, so MAKEWORD(2, 0) asks for 2.0.
    const BYTE major = static_cast<BYTE>(versionRequested & 0xFF);
    const BYTE minor = static_cast<BYTE>(versionRequested >> 8);
    // Fails before counting, so no WSACleanup is owed.
    if (data == nullptr) {
        return WSAEFAULT;
    }
    data->wHighVersion = MAKEWORD(2, 2);
    // Versions below 1.1 fail and are not counted, though wVersion still reports 2.2.
    if (major < 1 || (major == 1 && minor < 1)) {
        data->wVersion = MAKEWORD(2, 2);
        return WSAVERNOTSUPPORTED;
    }
    // For example, 3.0 is granted 2.2, while 2.0 is granted as asked.
    data->wVersion = (major > 2 || (major == 2 && minor > 2)) ? MAKEWORD(2, 2) : versionRequested;
    g_startups.fetch_add(1);
    return 0;
}

int WSACleanup() {
    int count = g_startups.load();
    while (count > 0) {
        // On failure, compare_exchange_weak reloads `count`. Racing calls therefore each end one
        // start-up, and the counter never drops below zero.
        if (g_startups.compare_exchange_weak(count, count - 1)) {
            return 0;
        }
    }
    t_lastError = WSANOTINITIALISED;
    return -1;
}

int WSAGetLastError() {
    return t_lastError;
}

ULONG inet_addr(const char* text) {
    if (text == nullptr || *text == '\0') {
        return INADDR_NONE;
    }
    std::uint64_t parts[4] = {};
    int count = 0;
    const char* cursor = text;
    for (;;) {
        // The count check rejects a fifth part, as in "1.2.3.4.5".
        if (count == 4 || !ParsePart(cursor, &parts[count])) {
            return INADDR_NONE;
        }
        ++count;
        if (*cursor == '\0') {
            break;
        }
        if (*cursor != '.') {
            return INADDR_NONE;
        }
        ++cursor;
    }
    // The last part fills all the bytes that the earlier ones leave.
    std::uint64_t host = 0;
    for (int i = 0; i < count - 1; ++i) {
        // Every part but the last must fit in one byte, so "256.1" fails.
        if (parts[i] > 0xFF) {
            return INADDR_NONE;
        }
        host |= parts[i] << (24 - 8 * i);
    }
    const int lastBits = 32 - 8 * (count - 1);
    // For "10.1": host is 10 << 24 and lastBits is 24, so the last part may go up to 0xFFFFFF. The
    // result is 0x0A000001, stored as bytes 10, 0, 0, 1. With a single part, lastBits is 32 and
    // ParsePart has already capped the value.
    if (lastBits < 32 && parts[count - 1] >= (std::uint64_t{1} << lastBits)) {
        return INADDR_NONE;
    }
    host |= parts[count - 1];
    // Network byte order: the first byte of the address first in memory.
    const BYTE bytes[4] = {static_cast<BYTE>(host >> 24), static_cast<BYTE>(host >> 16),
                           static_cast<BYTE>(host >> 8), static_cast<BYTE>(host)};
    ULONG result = 0;
    static_assert(sizeof result == sizeof bytes);
    std::memcpy(&result, bytes, sizeof result);
    return result;
}

HOSTENT* gethostbyaddr(const char* address, int length, int type) {
    // Checked in order: start-up, then arguments, then family. Each failure sets its own error.
    if (g_startups.load() == 0) {
        t_lastError = WSANOTINITIALISED;
        return nullptr;
    }
    if (address == nullptr || length != 4) {
        t_lastError = WSAEFAULT;
        return nullptr;
    }
    if (type != AF_INET) {
        t_lastError = WSAEAFNOSUPPORT;
        return nullptr;
    }
    BYTE bytes[4];
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<BYTE>(address[i]);
    }
    std::string name;
    const auto source = CurrentSource();
    // The system's reverse lookup is the fallback both when no source is set and when the source
    // has no name. An empty name from both means not found.
    if (source == nullptr || !source->LookUp(bytes, &name)) {
        name = pondwick::net::SystemReverseLookup(bytes);
    }
    if (name.empty()) {
        t_lastError = WSAHOST_NOT_FOUND;
        return nullptr;
    }
    // Written only after success, so a failed call leaves this thread's previous result intact.
    HostEntryStorage& storage = t_hostEntry;
    storage.name = std::move(name);
    for (int i = 0; i < 4; ++i) {
        storage.address[i] = address[i];
    }
    storage.addresses[0] = storage.address;
    storage.entry.h_name = storage.name.data();
    storage.entry.h_aliases = storage.aliases;
    storage.entry.h_addrtype = static_cast<short>(AF_INET);
    storage.entry.h_length = 4;
    storage.entry.h_addr_list = storage.addresses;
    return &storage.entry;
}

namespace pondwick::net {

// Lookups that start afterwards use it. A null source stays chosen and sends every lookup to the
// system.
void SetHostNameSource(std::shared_ptr<HostNameSource> source) {
    std::lock_guard lock(g_sourceMutex);
    g_source = std::move(source);
    g_sourceChosen = true;
}

} // namespace pondwick::net
