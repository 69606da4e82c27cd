// The simulated machine's connections and faults, and their text form.
#include "sim/sharing/SharingState.h"

#include "sim/common/SimPaths.h"

#include <charconv>
#include <sstream>

namespace pondwick::sim {

namespace {

// The first line of every state file. ParseState refuses any text whose first line is not exactly
// this, so a change to the text form needs a new string here.
constexpr std::string_view kHeader = "pondwick-sharing 1";

struct MediaNameEntry {
    NETCON_MEDIATYPE media;
    std::string_view name;
};
// MediaName and MediaFromName both scan this table, so each name and each value should appear
// once. MediaName writes any value not listed here as "none".
constexpr MediaNameEntry kMediaNames[] = {
    {NCM_NONE, "none"},
    {NCM_DIRECT, "direct"},
    {NCM_ISDN, "isdn"},
    {NCM_LAN, "lan"},
    {NCM_PHONE, "phone"},
    {NCM_TUNNEL, "tunnel"},
    {NCM_PPPOE, "pppoe"},
    {NCM_BRIDGE, "bridge"},
    {NCM_SHAREDACCESSHOST_LAN, "sharedaccesshost-lan"},
    {NCM_SHAREDACCESSHOST_RAS, "sharedaccesshost-ras"},
};

struct StatusNameEntry {
    NETCON_STATUS status;
    std::string_view name;
};
// StatusName and StatusFromName both use this table. A status not listed here is written as
// "disconnected" and so reads back as NCS_DISCONNECTED.
constexpr StatusNameEntry kStatusNames[] = {
    {NCS_DISCONNECTED, "disconnected"},
    {NCS_CONNECTING, "connecting"},
    {NCS_CONNECTED, "connected"},
    {NCS_DISCONNECTING, "disconnecting"},
    {NCS_HARDWARE_NOT_PRESENT, "hardware-not-present"},
    {NCS_HARDWARE_DISABLED, "hardware-disabled"},
    {NCS_HARDWARE_MALFUNCTION, "hardware-malfunction"},
    {NCS_MEDIA_DISCONNECTED, "media-disconnected"},
    {NCS_AUTHENTICATING, "authenticating"},
    {NCS_AUTHENTICATION_SUCCEEDED, "authentication-succeeded"},
    {NCS_AUTHENTICATION_FAILED, "authentication-failed"},
    {NCS_INVALID_ADDRESS, "invalid-address"},
    {NCS_CREDENTIALS_REQUIRED, "credentials-required"},
};

// Names are free text: the separators of the text form are escaped.
std::string Escape(std::string_view text) {
    // Tab and newline separate the fields and lines of the text form, so escaping them keeps a
    // name inside its own field. Backslash is escaped too, so Unescape can tell a real backslash
    // from an escape. Example: "A<tab>B" becomes A, backslash, t, B.
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Undoes Escape. It returns false for a lone trailing backslash or for an escape that Escape never
// writes, such as backslash-x. *out is cleared first and holds partial text on failure.
bool Unescape(std::string_view text, std::string* out) {
    out->clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            *out += text[i];
            continue;
        }
        // A backslash as the last character has nothing to escape.
        if (++i == text.size()) {
            return false;
        }
        switch (text[i]) {
        case '\\':
            *out += '\\';
            break;
        case 't':
            *out += '\t';
            break;
        case 'n':
            *out += '\n';
            break;
        case 'r':
            *out += '\r';
            break;
        default:
            return false;
        }
    }
    return true;
}

// Splits on every tab without merging them: "a<tab><tab>b" gives three fields, the middle one
// empty. A line with no tab gives one field, so fields[0] always exists.
std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(
            line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

// Takes an optional sign and an optional 0x/0X prefix, then needs the rest to be digits of that
// base, with a magnitude of at most 0xFFFFFFFF. For example, "-0x10" gives -16. A bare "0x" is
// read as decimal and fails, and "12a" fails.
bool ParseNumber(std::string_view text, std::int64_t* value) {
    int base = 10;
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // The prefix is stripped here because from_chars does not accept it in base 16.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // The empty check comes after the sign and prefix are removed, so "-" or "+" on its own fails.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || magnitude > 0xFFFFFFFFu) {
        return false;
    }
    *value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

// Writes lowercase hex with a 0x prefix: 255 gives "0xff" and 0 gives "0x0". Ten characters hold
// the largest 32-bit value, and ParseNumber reads the result back.
std::string Hex(std::uint32_t value) {
    char text[11];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, 16);
    (void)ec;
    return "0x" + std::string(text, end);
}

// The GUIDs differ only in their last byte, which comes from tail, so distinct tails below 256
// give distinct GUIDs.
SimConnection Connection(DWORD tail, std::string name, std::string device, NETCON_MEDIATYPE media,
                         NETCON_STATUS status) {
    SimConnection c;
    c.guid =
        GUID{0x1F0E6A10, 0x2B3C, 0x4D5E, {0x8F, 0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, static_cast<BYTE>(tail)}};
    c.name = std::move(name);
    c.deviceName = std::move(device);
    c.media = media;
    c.status = status;
    return c;
}

} // namespace

SharingState FreshMachine() {
    SharingState state;
    state.connections = {
        Connection(1, "Ethernet", "Simulated Gigabit Network Adapter", NCM_LAN, NCS_CONNECTED),
        Connection(2, "Ethernet 2", "Simulated Gigabit Network Adapter #2", NCM_LAN, NCS_MEDIA_DISCONNECTED),
        Connection(3, "Ethernet 3", "Simulated Gigabit Network Adapter #3", NCM_LAN, NCS_DISCONNECTED),
        Connection(4, "Office VPN", "Simulated Tunnel Adapter", NCM_TUNNEL, NCS_CONNECTED),
        Connection(5, "Broadband", "Simulated PPPoE Adapter", NCM_PPPOE, NCS_CONNECTED),
        Connection(6, "Local Area Connection* 2", "Simulated Hosted Network Virtual Adapter", NCM_LAN,
                   NCS_CONNECTED),
    };
    // Overwrites the GUID built for the last entry, so the hosted adapter is found under
    // kHostedAdapterGuid. Its place in enumeration order stays last.
    state.connections.back().guid = kHostedAdapterGuid;
    return state;
}

// Writes a header line, then one tab-separated line per connection (eight fields) and one per
// fault (five fields), in vector order. ParseState checks exactly these counts. Free-text fields
// go through Escape so they cannot add fields or lines.
std::string SerializeState(const SharingState& state) {
    std::ostringstream out;
    out << kHeader << '\n';
    for (const SimConnection& c : state.connections) {
        out << "connection\t" << GuidToString(c.guid) << '\t' << MediaName(c.media) << '\t'
            << StatusName(c.status) << '\t' << Hex(c.characteristics) << '\t' << SideName(c.sharing) << '\t'
            << Escape(c.name) << '\t' << Escape(c.deviceName) << '\n';
    }
    for (const SimFault& f : state.faults) {
        // A fault with no connection is written as "-", which ParseState reads back as an empty
        // optional. The code is written in signed decimal.
        out << "fault\t" << Escape(f.call) << '\t' << (f.connection ? GuidToString(*f.connection) : "-")
            << '\t' << static_cast<std::int64_t>(f.code) << '\t' << (f.once ? "once" : "always") << '\n';
    }
    return out.str();
}

// Builds into a local state and moves it into *state only once every line is accepted, so *state
// is left unchanged on failure. Lines are counted from 1 for the error text.
bool ParseState(std::string_view text, SharingState* state, std::string* error) {
    SharingState parsed;
    int lineNumber = 0;
    bool sawHeader = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without a newline is still read. A trailing newline leaves text empty and
        // ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        const auto fail = [&](const char* what) {
            *error = "line " + std::to_string(lineNumber) + ": " + what;
            return false;
        };
        // The header must be the very first line. Blank lines are skipped only after it.
        if (!sawHeader) {
            if (line != kHeader) {
                return fail("not a sharing state of this version");
            }
            sawHeader = true;
            continue;
        }
        if (line.empty()) {
            continue;
        }
        const std::vector<std::string_view> fields = SplitTabs(line);
        if (fields[0] == "connection" && fields.size() == 8) {
            SimConnection c;
            const std::optional<GUID> guid = GuidFromString(std::string(fields[1]));
            std::int64_t characteristics = 0;
            // Any field that fails to parse rejects the whole text rather than skipping the line.
            // Characteristics must not be negative because it is stored in an unsigned DWORD.
            if (!guid || !MediaFromName(fields[2], &c.media) || !StatusFromName(fields[3], &c.status) ||
                !ParseNumber(fields[4], &characteristics) || characteristics < 0 ||
                !SideFromName(fields[5], &c.sharing) || !Unescape(fields[6], &c.name) ||
                !Unescape(fields[7], &c.deviceName)) {
                return fail("bad connection");
            }
            c.guid = *guid;
            c.characteristics = static_cast<DWORD>(characteristics);
            parsed.connections.push_back(std::move(c));
        } else if (fields[0] == "fault" && fields.size() == 5) {
            SimFault f;
            std::int64_t code = 0;
            if (!Unescape(fields[1], &f.call) || !ParseNumber(fields[3], &code) ||
                (fields[4] != "once" && fields[4] != "always")) {
                return fail("bad fault");
            }
            // "-" leaves the fault unbound, so it applies to any connection. Any other text must
            // be a GUID.
            if (fields[2] != "-") {
                f.connection = GuidFromString(std::string(fields[2]));
                if (!f.connection) {
                    return fail("bad fault");
                }
            }
            f.code = static_cast<HRESULT>(code);
            f.once = fields[4] == "once";
            parsed.faults.push_back(std::move(f));
        } else {
            return fail("unknown line");
        }
    }
    // Reached only for empty text, because any non-empty first line either is the header or fails
    // above.
    if (!sawHeader) {
        *error = "empty";
        return false;
    }
    *state = std::move(parsed);
    return true;
}

std::string_view MediaName(NETCON_MEDIATYPE media) {
    for (const auto& entry : kMediaNames) {
        if (entry.media == media) {
            return entry.name;
        }
    }
    return "none";
}

bool MediaFromName(std::string_view name, NETCON_MEDIATYPE* media) {
    for (const auto& entry : kMediaNames) {
        if (entry.name == name) {
            *media = entry.media;
            return true;
        }
    }
    return false;
}

std::string_view StatusName(NETCON_STATUS status) {
    for (const auto& entry : kStatusNames) {
        if (entry.status == status) {
            return entry.name;
        }
    }
    return "disconnected";
}

bool StatusFromName(std::string_view name, NETCON_STATUS* status) {
    for (const auto& entry : kStatusNames) {
        if (entry.name == name) {
            *status = entry.status;
            return true;
        }
    }
    return false;
}

std::string_view SideName(sharing::SharingSide side) {
    switch (side) {
    case sharing::SharingSide::Public:
        return "public";
    case sharing::SharingSide::Private:
        return "private";
    case sharing::SharingSide::Off:
        break;
    }
    return "off";
}

bool SideFromName(std::string_view name, sharing::SharingSide* side) {
    static const struct {
        std::string_view name;
        sharing::SharingSide side;
    } kSides[] = {{"off", sharing::SharingSide::Off},
                  {"public", sharing::SharingSide::Public},
                  {"private", sharing::SharingSide::Private}};
    for (const auto& entry : kSides) {
        if (entry.name == name) {
            *side = entry.side;
            return true;
        }
    }
    return false;
}

// GUID text is tried first. If it parses but no connection has that GUID, the same text is still
// compared against names. Names compare exactly and the first match wins. The pointer points into
// state.connections and is valid only until that vector changes.
SimConnection* FindConnection(SharingState& state, std::string_view nameOrGuid) {
    if (const std::optional<GUID> guid = GuidFromString(std::string(nameOrGuid))) {
        for (SimConnection& c : state.connections) {
            if (c.guid == *guid) {
                return &c;
            }
        }
    }
    for (SimConnection& c : state.connections) {
        if (c.name == nameOrGuid) {
            return &c;
        }
    }
    return nullptr;
}

} // namespace pondwick::sim
