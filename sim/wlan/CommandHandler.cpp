// Requests of the simulated wireless service's text protocol: those of the API, and the control of the
// simulated world.
#include "sim/wlan/CommandHandler.h"

#include "platform/win/errors.h"
#include "service/Text.h"
#include "sim/wlan/SimClient.h"

#include <cstdio>
#include <sstream>

namespace pondwick::sim {

namespace {

using service::ParseBool;
using service::Result;

// Every unknown command and every malformed argument below returns this same reply.
const std::string& kBadRequest = service::BadRequest();

// The name of a call a failure can be armed for: a plain identifier, so that it reads back as one word on
// one line of STATUS.
bool IsCallName(const std::string& word) {
    // Empty words and words over 64 characters are refused before the character check. For
    // example, "StartUsing" passes, while "start-using" fails on its hyphen.
    constexpr std::size_t kMaxCallName = 64;
    if (word.empty() || word.size() > kMaxCallName) {
        return false;
    }
    for (const char c : word) {
        if (!(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z') && !(c >= '0' && c <= '9') && c != '_') {
            return false;
        }
    }
    return true;
}

} // namespace

// Each command is matched together with its exact argument count. A wrong count falls through to
// the later handlers and finally to kBadRequest. The simulator's own queries come first, then the
// shared API handlers, then control of the simulated world.
std::string HandleCommand(WlanService& service, std::string_view request) {
    const std::vector<std::string> w = SplitWords(request);
    if (w.empty()) {
        return kBadRequest;
    }
    const std::string& command = w[0];
    const std::size_t args = w.size() - 1;

    if (command == "PING" && args == 0) {
        return "PONG";
    }
    if (command == "STATUS" && args == 0) {
        return "OK\n" + service.Describe();
    }
    if (command == "DIAGNOSE" && args == 0) {
        return wlansvc::protocol::FormatDiagnosisReply(service.Diagnose());
    }
    // An empty optional means the API handler did not take these words, so matching continues.
    if (auto reply = service::HandleRequest(service, w)) {
        return *reply;
    }
    if (auto reply = service::HandleDeviceRequest(service, w)) {
        return *reply;
    }
    // Control of the simulated world.
    if (command == "JOIN" && args >= 1 && args <= 3) {
        BYTE mac[6];
        if (!ParseMac(w[1], mac)) {
            return kBadRequest;
        }
        std::string ip;
        std::string name;
        // Options after the MAC may come in any order. A repeated key keeps its last value, an
        // omitted one stays an empty string, and any other word refuses the whole request. For
        // example, "JOIN <mac> name=a ip=b" gives ip "b" and name "a".
        for (std::size_t i = 2; i < w.size(); ++i) {
            // A search anchored at position 0 only succeeds as a prefix match.
            if (w[i].rfind("ip=", 0) == 0) {
                ip = w[i].substr(3);
            } else if (w[i].rfind("name=", 0) == 0) {
                name = w[i].substr(5);
            } else {
                return kBadRequest;
            }
        }
        return Result(service.Join(mac, ip, name));
    }
    if (command == "LEAVE" && args == 1) {
        BYTE mac[6];
        return ParseMac(w[1], mac) ? Result(service.Leave(mac)) : kBadRequest;
    }
    if (command == "TRAFFIC" && args == 3) {
        BYTE mac[6];
        const auto received = ParseNumber(w[2]);
        const auto sent = ParseNumber(w[3]);
        // The MAC and both counters must all parse, or nothing is added.
        if (!ParseMac(w[1], mac) || !received || !sent) {
            return kBadRequest;
        }
        return Result(service.AddTraffic(mac, *received, *sent));
    }
    if (command == "RADIO" && args == 1) {
        bool on = false;
        if (!ParseBool(w[1], on)) {
            return kBadRequest;
        }
        service.SetRadio(on);
        return "OK";
    }
    if (command == "FAULT" && (args == 2 || args == 3)) {
        const auto code = ParseNumber(w[2]);
        // The mode defaults to "once" when only a name and a code are given.
        const std::string mode = args == 3 ? w[3] : "once";
        // A zero code is refused because zero is the success code these calls return.
        if (!IsCallName(w[1]) || !code || *code == 0 || (mode != "once" && mode != "always")) {
            return kBadRequest;
        }
        return Result(service.SetFault(w[1], *code, mode == "once" ? FaultMode::Once : FaultMode::Always));
    }
    if (command == "CLEAR_FAULT" && args <= 1) {
        // With no argument, ClearFault is given an empty name.
        service.ClearFault(args == 1 ? w[1] : std::string());
        return "OK";
    }
    if (command == "RAW" && args == 3) {
        const auto source = ParseNumber(w[1]);
        const auto code = ParseNumber(w[2]);
        const auto data = HexDecode(w[3]);
        // The source, the code and the hex data must all decode before anything is sent.
        if (!source || !code || !data) {
            return kBadRequest;
        }
        service.SendRaw(*source, *code, *data);
        return "OK";
    }
    if (command == "RESET" && args == 0) {
        return Result(service.Reset());
    }
    if (command == "ARP" && args == 0) {
        std::string reply = "OK\n";
        // After the "OK" line, each ARP entry takes one line of IP, MAC and type. An empty table
        // gives just "OK\n".
        for (const ArpEntry& entry : service.ArpTable()) {
            reply += entry.ip + " " + FormatMac(entry.mac) + " " + entry.type + "\n";
        }
        return reply;
    }
    if (command == "ARP_FLUSH" && args == 0) {
        service.FlushArp();
        return "OK";
    }
    if (command == "ARP_DELAY" && args == 1) {
        const auto ms = ParseNumber(w[1]);
        if (!ms) {
            return kBadRequest;
        }
        service.SetArpDelay(std::chrono::milliseconds(*ms));
        return "OK";
    }
    if (command == "RESOLVE" && args == 1) {
        const auto name = service.ResolveName(w[1]);
        // A found name replies "OK <name>"; an unknown one gives the ERROR_NOT_FOUND result.
        return name ? "OK " + *name : Result(ERROR_NOT_FOUND);
    }
    return kBadRequest;
}

} // namespace pondwick::sim
