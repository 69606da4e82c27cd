// Requests of the simulated wireless service's text protocol, mapped onto the service.
#include "sim/wlan/CommandHandler.h"

#include "platform/win/errors.h"
#include "sim/wlan/SimClient.h"
#include "sim/wlan/Text.h"

#include <cstdio>
#include <sstream>

namespace pondwick::sim {

namespace {

std::string Result(DWORD error) {
    return error == ERROR_SUCCESS ? "OK" : "FAIL " + std::to_string(error);
}

const std::string kBadRequest = "FAIL " + std::to_string(ERROR_INVALID_PARAMETER);

bool ParseBool(const std::string& word, bool& value) {
    if (word == "1" || word == "on") {
        value = true;
        return true;
    }
    if (word == "0" || word == "off") {
        value = false;
        return true;
    }
    return false;
}

// The name of a call a failure can be armed for: a plain identifier, so that it reads back as one word on
// one line of STATUS.
bool IsCallName(const std::string& word) {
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
    // The calls of the hosted-network API.
    if (command == "OPEN" && args == 0) {
        return Result(service.OpenClient());
    }
    if (command == "REGISTER" && args == 1) {
        const auto source = ParseNumber(w[1]);
        return source ? Result(service.RegisterNotification(*source)) : kBadRequest;
    }
    if (command == "INIT_SETTINGS" && args == 0) {
        return Result(service.InitSettings());
    }
    if (command == "QUERY_PROPERTY" && args == 1) {
        const auto opcode = ParseNumber(w[1]);
        if (!opcode) {
            return kBadRequest;
        }
        std::vector<BYTE> data;
        DWORD valueType = 0;
        const DWORD error = service.QueryProperty(*opcode, data, valueType);
        return error != ERROR_SUCCESS ? Result(error)
                                      : "OK " + std::to_string(valueType) + " " + HexEncode(data);
    }
    if (command == "SET_PROPERTY" && args == 2) {
        const auto opcode = ParseNumber(w[1]);
        const auto data = HexDecode(w[2]);
        return opcode && data ? Result(service.SetProperty(*opcode, *data)) : kBadRequest;
    }
    if (command == "QUERY_STATUS" && args == 0) {
        wlansvc::ServiceStatus status;
        const DWORD error = service.QueryStatus(status);
        if (error != ERROR_SUCCESS) {
            return Result(error);
        }
        std::ostringstream out;
        out << "OK " << status.state << ' ' << GuidToString(status.ipDeviceId) << ' '
            << FormatMac(status.bssid) << ' ' << status.channelFrequency << ' ' << status.peers.size();
        for (const auto& peer : status.peers) {
            out << ' ' << FormatMac(peer.mac) << '/' << peer.authState;
        }
        return out.str();
    }
    if (command == "QUERY_KEY" && args == 0) {
        wlansvc::SecondaryKey key;
        const DWORD error = service.QuerySecondaryKey(key);
        if (error != ERROR_SUCCESS) {
            return Result(error);
        }
        return "OK " + std::to_string(key.passphrase ? 1 : 0) + " " + std::to_string(key.persistent ? 1 : 0) +
               " " + HexEncode(key.data);
    }
    if (command == "SET_KEY" && args == 3) {
        bool passphrase = false;
        bool persistent = false;
        auto data = HexDecode(w[3]);
        if (!ParseBool(w[1], passphrase) || !ParseBool(w[2], persistent) || !data) {
            return kBadRequest;
        }
        return Result(
            service.SetSecondaryKey(wlansvc::SecondaryKey{std::move(*data), passphrase, persistent}));
    }
    if (command == "START" && args == 0) {
        return Result(service.StartUsing());
    }
    if (command == "STOP" && args == 0) {
        return Result(service.StopUsing());
    }
    if (command == "FORCE_STOP" && args == 0) {
        return Result(service.ForceStop());
    }
    if (command == "TAKE_FAULT" && args == 1) {
        return Result(service.TakeFault(w[1]));
    }
    // Control of the simulated world.
    if (command == "JOIN" && args >= 1 && args <= 3) {
        BYTE mac[6];
        if (!ParseMac(w[1], mac)) {
            return kBadRequest;
        }
        std::string ip;
        std::string name;
        for (std::size_t i = 2; i < w.size(); ++i) {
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
    if (command == "RADIO" && args == 1) {
        bool on = false;
        if (!ParseBool(w[1], on)) {
            return kBadRequest;
        }
        service.SetRadio(on);
        return "OK";
    }
    if (command == "ENABLE" && args == 1) {
        bool enabled = false;
        return ParseBool(w[1], enabled) ? Result(service.SetEnabled(enabled)) : kBadRequest;
    }
    if (command == "FAULT" && (args == 2 || args == 3)) {
        const auto code = ParseNumber(w[2]);
        const std::string mode = args == 3 ? w[3] : "once";
        if (!IsCallName(w[1]) || !code || *code == 0 || (mode != "once" && mode != "always")) {
            return kBadRequest;
        }
        return Result(service.SetFault(w[1], *code, mode == "once" ? FaultMode::Once : FaultMode::Always));
    }
    if (command == "CLEAR_FAULT" && args <= 1) {
        service.ClearFault(args == 1 ? w[1] : std::string());
        return "OK";
    }
    if (command == "RAW" && args == 3) {
        const auto source = ParseNumber(w[1]);
        const auto code = ParseNumber(w[2]);
        const auto data = HexDecode(w[3]);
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
        return name ? "OK " + *name : Result(ERROR_NOT_FOUND);
    }
    return kBadRequest;
}

} // namespace pondwick::sim
