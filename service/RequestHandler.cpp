/*
 * Routes one split request to WlanApi. A command matches only together with its exact argument
 * count. A known command with a different count therefore also gives nullopt, not BadRequest.
 * Replies are "OK", "FAIL <code>", or "OK" followed by the query's fields.
 */
#include "service/RequestHandler.h"

#include "platform/win/errors.h"
#include "platform/win/guid.h"
#include "service/Text.h"

#include <sstream>

namespace pondwick::service {

// For example, error 5 gives "FAIL 5".
std::string Result(DWORD error) {
    return error == ERROR_SUCCESS ? "OK" : "FAIL " + std::to_string(error);
}

const std::string& BadRequest() {
    // Built once, on first use, and then shared by reference.
    static const std::string reply = "FAIL " + std::to_string(ERROR_INVALID_PARAMETER);
    return reply;
}

// Matches these exact words only; "ON" or "true" returns false and leaves `value` unchanged.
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

std::optional<std::string> HandleRequest(WlanApi& api, const std::vector<std::string>& w) {
    if (w.empty()) {
        return std::nullopt;
    }
    const std::string& command = w[0];
    const std::size_t args = w.size() - 1;

    if (command == "OPEN" && args == 0) {
        return Result(api.OpenClient());
    }
    if (command == "REGISTER" && args == 1) {
        // A word that does not parse as a number is answered with BadRequest, and the API is not
        // called.
        const auto source = ParseNumber(w[1]);
        return source ? Result(api.RegisterNotification(*source)) : BadRequest();
    }
    if (command == "INIT_SETTINGS" && args == 0) {
        return Result(api.InitSettings());
    }
    if (command == "QUERY_PROPERTY" && args == 1) {
        const auto opcode = ParseNumber(w[1]);
        if (!opcode) {
            return BadRequest();
        }
        std::vector<BYTE> data;
        DWORD valueType = 0;
        const DWORD error = api.QueryProperty(*opcode, data, valueType);
        // On success the reply is "OK <value type> <data in hex>".
        return error != ERROR_SUCCESS ? Result(error)
                                      : "OK " + std::to_string(valueType) + " " + HexEncode(data);
    }
    if (command == "SET_PROPERTY" && args == 2) {
        const auto opcode = ParseNumber(w[1]);
        // Both are decoded before either is checked; if either fails, the API is not called.
        const auto data = HexDecode(w[2]);
        return opcode && data ? Result(api.SetProperty(*opcode, *data)) : BadRequest();
    }
    if (command == "QUERY_STATUS" && args == 0) {
        wlansvc::ServiceStatus status;
        const DWORD error = api.QueryStatus(status);
        if (error != ERROR_SUCCESS) {
            return Result(error);
        }
        std::ostringstream out;
        // The peer count comes before the peers, so a reader knows how many "<mac>/<auth state>"
        // words follow.
        out << "OK " << status.state << ' ' << GuidToString(status.ipDeviceId) << ' '
            << FormatMac(status.bssid) << ' ' << status.channelFrequency << ' ' << status.peers.size();
        for (const auto& peer : status.peers) {
            out << ' ' << FormatMac(peer.mac) << '/' << peer.authState;
        }
        return out.str();
    }
    if (command == "QUERY_KEY" && args == 0) {
        wlansvc::SecondaryKey key;
        const DWORD error = api.QuerySecondaryKey(key);
        if (error != ERROR_SUCCESS) {
            return Result(error);
        }
        // Both flags are written as 0 or 1 before the key's hex.
        return "OK " + std::to_string(key.passphrase ? 1 : 0) + " " + std::to_string(key.persistent ? 1 : 0) +
               " " + HexEncode(key.data);
    }
    if (command == "SET_KEY" && args == 3) {
        bool passphrase = false;
        bool persistent = false;
        auto data = HexDecode(w[3]);
        // All three words must parse before the key reaches the API.
        if (!ParseBool(w[1], passphrase) || !ParseBool(w[2], persistent) || !data) {
            return BadRequest();
        }
        return Result(api.SetSecondaryKey(wlansvc::SecondaryKey{std::move(*data), passphrase, persistent}));
    }
    if (command == "START" && args == 0) {
        return Result(api.StartUsing());
    }
    if (command == "STOP" && args == 0) {
        return Result(api.StopUsing());
    }
    if (command == "FORCE_STOP" && args == 0) {
        return Result(api.ForceStop());
    }
    if (command == "TAKE_FAULT" && args == 1) {
        // The call name is passed on as it stands; the API decides what it matches.
        return Result(api.TakeFault(w[1]));
    }
    if (command == "ENABLE" && args == 1) {
        bool enabled = false;
        return ParseBool(w[1], enabled) ? Result(api.SetEnabled(enabled)) : BadRequest();
    }
    return std::nullopt;
}

} // namespace pondwick::service
