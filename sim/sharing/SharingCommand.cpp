// The control command of the simulated sharing service.
#include "sim/sharing/SharingCommand.h"

#include "sim/common/SimPaths.h"
#include "sim/sharing/SharingStore.h"
#include "sim/sharing/SimSharingBackend.h"

#include <charconv>
#include <cstdio>
#include <random>

namespace pondwick::sim {

namespace {

// The text ends mid-sentence: Usage appends every name from AllSharingCalls after "CALL is one
// of:".
constexpr const char* kUsage =
    "usage: sharing COMMAND [ARGS]\n"
    "  list                                  the connections, their sharing and the armed faults\n"
    "  add NAME [--media KIND] [--status STATE] [--guid GUID] [--device TEXT]\n"
    "                                        a new connection (default: lan, connected); prints its GUID\n"
    "  remove CONN                           the connection goes, with its sharing\n"
    "  rename CONN NEWNAME\n"
    "  connect CONN | disconnect CONN\n"
    "  share CONN public|private|off         one connection per side: a side another holds is refused\n"
    "  fail CALL[@CONN] CODE [once|always]   the call gives CODE (a result code, 0x... or decimal; a Win32\n"
    "                                        error for LoadLibraryW and GetProcAddress); once by default\n"
    "  fail not-installed [once|always]      sharing reports itself not installed\n"
    "  fail second-pass +N|-N [once|always]  the pass after a Reset yields N more or fewer connections\n"
    "  clear                                 removes every armed fault\n"
    "  reset                                 a fresh machine, no faults\n"
    "KIND is lan, tunnel, pppoe, phone, bridge, direct, isdn or none; STATE is connected, disconnected,\n"
    "media-disconnected, connecting, disconnecting, hardware-disabled, hardware-not-present, ...\n"
    "CONN is a connection's name or GUID. CALL is one of:";

// The largest change, in either direction, that a second-pass fault may make to the number of
// connections.
constexpr std::int64_t kMaxSkew = 1000;

// Always returns 2, the usage status. A problem line, when one is given, is printed before the
// usage text.
int Usage(std::ostream& err, const std::string& problem = {}) {
    if (!problem.empty()) {
        err << "sharing: " << problem << '\n';
    }
    err << kUsage;
    for (const sharing::SharingCall call : sharing::AllSharingCalls()) {
        err << ' ' << sharing::SharingCallName(call);
    }
    err << '\n';
    return 2;
}

// Reads an optional sign, then decimal or 0x-prefixed hex, and keeps the result within 32 bits.
// Magnitudes run up to 0xFFFFFFFF, and negative values down to -0x80000000. For example,
// "0x80004005" gives 2147500037, "-1" gives -1 and "+12" gives 12.
bool ParseCode(const std::string& text, std::int64_t* value) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    int base = 10;
    // The prefix counts only when digits follow it, so "0x" alone is read as decimal and refused.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    // Refuses empty digits (a lone "-"), trailing text such as "12a" and values out of range.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
        magnitude > 0xFFFFFFFFu || (negative && magnitude > 0x80000000u)) {
        return false;
    }
    *value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

// Prints the unsigned bit pattern as eight hex digits, so -1 prints as 0xFFFFFFFF. The 16-byte
// buffer fits "0x", eight digits and the terminator.
std::string HexCode(HRESULT code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}

// Sixteen random bytes, with the version nibble forced to 4 and the variant bits to 10, as in a
// random (version 4) UUID.
GUID RandomGuid() {
    std::random_device device;
    std::uniform_int_distribution<unsigned> byte(0, 255);
    BYTE b[16];
    for (BYTE& value : b) {
        value = static_cast<BYTE>(byte(device));
    }
    b[6] = static_cast<BYTE>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<BYTE>((b[8] & 0x3F) | 0x80);
    GUID g{};
    // The bytes are packed most significant first into Data1, Data2 and Data3, so b[6], holding
    // the version nibble, is the high byte of Data3.
    g.Data1 = static_cast<DWORD>(b[0]) << 24 | static_cast<DWORD>(b[1]) << 16 |
              static_cast<DWORD>(b[2]) << 8 | b[3];
    g.Data2 = static_cast<WORD>(b[4] << 8 | b[5]);
    g.Data3 = static_cast<WORD>(b[6] << 8 | b[7]);
    for (int i = 0; i < 8; ++i) {
        g.Data4[i] = b[8 + i];
    }
    return g;
}

// Pads to the width and then always appends one space, so a value wider than its column stays
// apart from the next. Pad("connected", 8) gives "connected ".
std::string Pad(std::string_view text, std::size_t width) {
    std::string padded(text);
    if (padded.size() < width) {
        padded.append(width - padded.size(), ' ');
    }
    return padded + ' ';
}

// One row per connection, then a "faults:" section only when at least one fault is armed.
void PrintState(const SharingState& state, std::ostream& out) {
    out << Pad("GUID", 38) << Pad("MEDIA", 8) << Pad("STATUS", 20) << Pad("SHARING", 8) << "NAME\n";
    for (const SimConnection& c : state.connections) {
        out << Pad(GuidToString(c.guid), 38) << Pad(MediaName(c.media), 8) << Pad(StatusName(c.status), 20)
            << Pad(SideName(c.sharing), 8) << c.name << '\n';
    }
    if (!state.faults.empty()) {
        out << "faults:\n";
    }
    for (const SimFault& f : state.faults) {
        out << "  " << f.call;
        if (f.connection) {
            out << '@' << GuidToString(*f.connection);
        }
        // A second-pass fault holds a change in count, printed with its sign ("+3", "-2"). A
        // not-installed fault has no code to print. Every other fault prints its code in hex.
        if (f.call == kSecondPassFault) {
            out << ' ' << (f.code >= 0 ? "+" : "") << f.code;
        } else if (f.call != kNotInstalledFault) {
            out << ' ' << HexCode(f.code);
        }
        out << ' ' << (f.once ? "once" : "always") << '\n';
    }
}

// The command's one change to the state, run under the store's lock. Sets `status` and writes any message.
using Change = std::function<bool(SharingState& state)>;

// status is taken by reference because the change sets it while Transact runs; a copy made at the
// call would still hold 0. A failure of Transact itself prints its message and gives 1.
int Apply(const Change& change, const int& status, std::ostream& err) {
    SharingStore store(SimDirectory());
    std::string error;
    if (FAILED(store.Transact(change, &error))) {
        err << "sharing: " << error << '\n';
        return 1;
    }
    return status;
}

// except lets rename skip the connection being renamed, so giving it its own name again is
// allowed. Connections are compared by address.
bool NameTaken(const SharingState& state, const std::string& name, const SimConnection* except) {
    for (const SimConnection& c : state.connections) {
        if (&c != except && c.name == name) {
            return true;
        }
    }
    return false;
}

int Add(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() < 2 || args[1].empty()) {
        return Usage(err, "add needs a name");
    }
    SimConnection added;
    added.name = args[1];
    added.deviceName = "Simulated Network Adapter";
    // A random GUID, unless --guid supplies one.
    added.guid = RandomGuid();
    // Options come in pairs from args[2], and a repeated option keeps its last value.
    for (std::size_t i = 2; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) {
            return Usage(err, args[i] + " needs a value");
        }
        const std::string& option = args[i];
        const std::string& value = args[i + 1];
        if (option == "--media") {
            if (!MediaFromName(value, &added.media)) {
                return Usage(err, "unknown media kind '" + value + "'");
            }
        } else if (option == "--status") {
            if (!StatusFromName(value, &added.status)) {
                return Usage(err, "unknown status '" + value + "'");
            }
        } else if (option == "--guid") {
            const std::optional<GUID> guid = GuidFromString(value);
            if (!guid) {
                return Usage(err, "'" + value + "' is not a GUID");
            }
            added.guid = *guid;
        } else if (option == "--device") {
            added.deviceName = value;
        } else {
            return Usage(err, "unknown option '" + option + "'");
        }
    }
    int status = 0;
    return Apply(
        [&](SharingState& state) {
            // Clashes with a name or a GUID are checked inside the transaction, against the stored
            // state rather than an earlier read of it.
            if (NameTaken(state, added.name, nullptr)) {
                err << "sharing: a connection named '" << added.name << "' already exists\n";
                status = 1;
                return false;
            }
            for (const SimConnection& c : state.connections) {
                if (c.guid == added.guid) {
                    err << "sharing: connection " << GuidToString(added.guid) << " already exists\n";
                    status = 1;
                    return false;
                }
            }
            state.connections.push_back(added);
            // Printed inside the change, so the GUID appears only when the connection is actually
            // added.
            out << GuidToString(added.guid) << '\n';
            return true;
        },
        status, err);
}

// Runs `change` on the connection that args[1] names.
int OnConnection(const std::vector<std::string>& args, std::size_t wordCount, std::ostream& err,
                 const std::function<bool(SharingState&, SimConnection&, int& status)>& change) {
    // wordCount includes the command word: rename passes 3, so its message says "takes 2
    // argument(s)".
    if (args.size() != wordCount) {
        return Usage(err, args[0] + " takes " + std::to_string(wordCount - 1) + " argument(s)");
    }
    int status = 0;
    return Apply(
        [&](SharingState& state) {
            // Looked up by the name or GUID given in args[1].
            SimConnection* c = FindConnection(state, args[1]);
            if (c == nullptr) {
                err << "sharing: no connection '" << args[1] << "'\n";
                status = 1;
                return false;
            }
            return change(state, *c, status);
        },
        status, err);
}

// Builds a fault from "fail CALL[@CONN] [CODE] [once|always]". It is once by default. A code is
// required for second-pass and for named calls, and is not taken for not-installed.
int Fail(const std::vector<std::string>& args, std::ostream& err) {
    if (args.size() < 2) {
        return Usage(err, "fail needs a call");
    }
    SimFault fault;
    fault.once = true;
    std::string call = args[1];
    std::string target;
    // Splits at the first '@'. The connection part is resolved to a GUID later, under the store's
    // lock.
    if (const std::size_t at = call.find('@'); at != std::string::npos) {
        target = call.substr(at + 1);
        call.resize(at);
    }
    std::size_t next = 2;
    sharing::SharingCall known{};
    if (call == kNotInstalledFault) {
        fault.code = 0;
    } else if (call == kSecondPassFault || sharing::SharingCallFromName(call, &known)) {
        std::int64_t code = 0;
        if (args.size() < 3 || !ParseCode(args[2], &code)) {
            return Usage(err, "fail " + call + " needs a number");
        }
        // Bounded by kMaxSkew: "-1000" is accepted, while "+1001" is refused.
        if (call == kSecondPassFault && (code < -kMaxSkew || code > kMaxSkew)) {
            return Usage(err, "second-pass takes at most " + std::to_string(kMaxSkew) + " either way");
        }
        // Keeps the low 32 bits, so 0x80004005 becomes the negative HRESULT with those same bits.
        fault.code = static_cast<HRESULT>(code);
        next = 3;
    } else {
        return Usage(err, "unknown call '" + call + "'");
    }
    if (!target.empty() && (call == kNotInstalledFault || call == kSecondPassFault)) {
        return Usage(err, call + " concerns no single connection");
    }
    // After "fail not-installed always", next is still 2, so args[2] is read as the mode.
    if (next < args.size()) {
        if (args[next] != "once" && args[next] != "always") {
            return Usage(err, "expected once or always, not '" + args[next] + "'");
        }
        fault.once = args[next] == "once";
        ++next;
    }
    if (next != args.size()) {
        return Usage(err, "too many arguments");
    }
    fault.call = call;
    int status = 0;
    return Apply(
        [&](SharingState& state) {
            if (!target.empty()) {
                const SimConnection* c = FindConnection(state, target);
                if (c == nullptr) {
                    err << "sharing: no connection '" << target << "'\n";
                    status = 1;
                    return false;
                }
                // Stored as the connection's GUID, so a later rename does not detach the fault.
                fault.connection = c->guid;
            }
            state.faults.push_back(fault);
            return true;
        },
        status, err);
}

} // namespace

int RunSharingCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        return Usage(err);
    }
    const std::string& command = args[0];
    if (command == "list") {
        if (args.size() != 1) {
            return Usage(err, "list takes no arguments");
        }
        const int status = 0;
        // Reads the state under the store's lock and returns false, since listing changes nothing.
        return Apply(
            [&](SharingState& state) {
                PrintState(state, out);
                return false;
            },
            status, err);
    }
    if (command == "add") {
        return Add(args, out, err);
    }
    if (command == "remove") {
        // Faults tied to the connection go first, while c still refers to it. Erasing the
        // connection from the vector leaves c dangling, so this order is required.
        return OnConnection(args, 2, err, [](SharingState& state, SimConnection& c, int&) {
            std::erase_if(state.faults,
                          [&](const SimFault& f) { return f.connection && *f.connection == c.guid; });
            std::erase_if(state.connections, [&](const SimConnection& other) { return &other == &c; });
            return true;
        });
    }
    if (command == "rename") {
        // Checked only with the right word count; any other count gets OnConnection's message
        // instead.
        if (args.size() == 3 && args[2].empty()) {
            return Usage(err, "a connection needs a name");
        }
        return OnConnection(args, 3, err, [&](SharingState& state, SimConnection& c, int& status) {
            if (NameTaken(state, args[2], &c)) {
                err << "sharing: a connection named '" << args[2] << "' already exists\n";
                status = 1;
                return false;
            }
            c.name = args[2];
            return true;
        });
    }
    if (command == "connect" || command == "disconnect") {
        const NETCON_STATUS wanted = command == "connect" ? NCS_CONNECTED : NCS_DISCONNECTED;
        return OnConnection(args, 2, err, [&](SharingState&, SimConnection& c, int&) {
            c.status = wanted;
            return true;
        });
    }
    if (command == "share") {
        sharing::SharingSide side{};
        // The side is parsed only with the right word count. Otherwise it stays default, and
        // OnConnection refuses before using it.
        if (args.size() == 3 && !SideFromName(args[2], &side)) {
            return Usage(err, "share takes public, private or off");
        }
        return OnConnection(args, 3, err, [&](SharingState& state, SimConnection& c, int& status) {
            for (const SimConnection& other : state.connections) {
                // Each of public and private may be held by only one connection. off is always
                // accepted, and a connection may switch its own side freely.
                if (&other != &c && side != sharing::SharingSide::Off && other.sharing == side) {
                    err << "sharing: '" << other.name << "' already shares as " << SideName(side)
                        << "; turn it off first\n";
                    status = 1;
                    return false;
                }
            }
            c.sharing = side;
            return true;
        });
    }
    if (command == "fail") {
        return Fail(args, err);
    }
    if (command == "clear" || command == "reset") {
        if (args.size() != 1) {
            return Usage(err, command + " takes no arguments");
        }
        if (command == "reset") {
            // reset replaces the whole state, faults included, with FreshMachine through Replace
            // instead of editing the current state.
            SharingStore store(SimDirectory());
            std::string error;
            if (FAILED(store.Replace(FreshMachine(), &error))) {
                err << "sharing: " << error << '\n';
                return 1;
            }
            return 0;
        }
        const int status = 0;
        // clear drops only the faults and keeps the connections and their sharing.
        return Apply(
            [](SharingState& state) {
                state.faults.clear();
                return true;
            },
            status, err);
    }
    return Usage(err, "unknown command '" + command + "'");
}

} // namespace pondwick::sim
