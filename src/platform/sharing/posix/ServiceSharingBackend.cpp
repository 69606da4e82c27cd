// The sharing backend over the service protocol. Only POSIX code lives here.
#include "platform/sharing/posix/ServiceSharingBackend.h"

#include "platform/os/codepage.h"
#include "platform/win/errors.h"
#include "platform/win/guid.h"
#include "platform/wlansvc/protocol/Requester.h"
#include "platform/wlansvc/protocol/Text.h"

#include <optional>
#include <sstream>

namespace pondwick::sharing {

namespace {

using wlansvc::protocol::ParseNumber;
using wlansvc::protocol::Requester;

// Returned for any reply that does not follow the protocol, whatever the transport did.
constexpr HRESULT kMalformed = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);

// The reply's failure as an HRESULT; S_OK for "OK" and "OK <...>" and "OK\n<...>".
HRESULT ReplyResult(const std::string& reply) {
    // The prefix checks use rfind at position 0, so "OKAY" and "OK1" are rejected as malformed.
    if (reply == "OK" || reply.rfind("OK ", 0) == 0 || reply.rfind("OK\n", 0) == 0) {
        return S_OK;
    }
    if (reply.rfind("FAIL ", 0) != 0) {
        return kMalformed;
    }
    const std::string code = reply.substr(5);
    // Both an unparsable code and a zero code are malformed, since a failure must carry a nonzero
    // code.
    const auto number = ParseNumber(code);
    if (!number || *number == 0) {
        return kMalformed;
    }
    // A hexadecimal code is an HRESULT already; a decimal one is a Win32 error.
    if (code.rfind("0x", 0) == 0 || code.rfind("0X", 0) == 0) {
        // When the code starts with "0x", the parsed value is kept only if its top bit is set, so
        // "FAIL 0x80004005" returns that value and "FAIL 0x1" is malformed. A decimal "FAIL 5"
        // becomes HRESULT_FROM_WIN32(5).
        return (*number & 0x80000000u) != 0 ? static_cast<HRESULT>(*number) : kMalformed;
    }
    return HRESULT_FROM_WIN32(*number);
}

// The lines after the first ("OK").
std::vector<std::string> BodyLines(const std::string& reply) {
    std::vector<std::string> lines;
    std::istringstream in(reply);
    std::string line;
    // Discards the status line. Blank lines are skipped, so "OK\nA\n\nB" yields "A" and "B".
    std::getline(in, line);
    while (std::getline(in, line)) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::optional<WString> HexText(const std::string& hex) {
    const auto bytes = wlansvc::protocol::HexDecode(hex);
    if (!bytes) {
        return std::nullopt;
    }
    // Bad hex gives nullopt; the decoded bytes are read as UTF-8.
    return os::Utf8ToUtf16(std::string(bytes->begin(), bytes->end()));
}

std::optional<SharingSide> SideFromName(const std::string& name) {
    if (name == "off") {
        return SharingSide::Off;
    }
    if (name == "public") {
        return SharingSide::Public;
    }
    if (name == "private") {
        return SharingSide::Private;
    }
    return std::nullopt;
}

// Off and any value outside the enumeration both map to "off".
const char* SideName(SharingSide side) {
    switch (side) {
    case SharingSide::Public:
        return "public";
    case SharingSide::Private:
        return "private";
    case SharingSide::Off:
        break;
    }
    return "off";
}

// Reads the fields of a CONNECTION reply; each of them must be there once it is read, others are ignored.
HRESULT ParseConnection(const std::vector<std::string>& lines, ConnectionRecord* record) {
    std::optional<WString> name, device;
    std::optional<DWORD> status, media, characteristics;
    std::optional<SharingSide> side;
    for (const std::string& line : lines) {
        // Only the first '=' splits a line, so a value may itself contain '='. A line without one
        // makes the whole reply malformed.
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            return kMalformed;
        }
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "name_hex") {
            // A later duplicate key overwrites an earlier one. A value that fails to parse leaves
            // its field empty, and so the reply is malformed unless a later line supplies a good
            // value.
            name = HexText(value);
        } else if (key == "device_hex") {
            device = HexText(value);
        } else if (key == "status") {
            status = ParseNumber(value);
        } else if (key == "media") {
            media = ParseNumber(value);
        } else if (key == "characteristics") {
            characteristics = ParseNumber(value);
        } else if (key == "sharing") {
            side = SideFromName(value);
        }
    }
    // Every field listed must be present and parsable; unknown keys are ignored.
    if (!name || !device || !status || !media || !characteristics || !side) {
        return kMalformed;
    }
    record->name = std::move(*name);
    record->deviceName = std::move(*device);
    // The numbers are cast without a range check, so the record keeps whatever values the service
    // sent. The class IDs are not in the reply and keep the record's defaults.
    record->status = static_cast<NETCON_STATUS>(*status);
    record->mediaType = static_cast<NETCON_MEDIATYPE>(*media);
    record->characteristics = *characteristics;
    record->sharing = *side;
    return S_OK;
}

class ServiceSharingBackend final : public SharingBackend {
public:
    explicit ServiceSharingBackend(std::shared_ptr<wlansvc::protocol::ServiceEndpoint> endpoint)
        : m_requests(std::move(endpoint)) {}

    // The machine's own service injects no failures.
    HRESULT CheckCall(SharingCall, const GUID*) override { return S_OK; }

    HRESULT QueryInstalled(bool* installed) override {
        std::string reply;
        if (const HRESULT hr = Ask("SHARING_INSTALLED", reply); FAILED(hr)) {
            return hr;
        }
        // Only these two exact replies are accepted; for example, "OK" or "OK 2" is malformed.
        if (reply != "OK 1" && reply != "OK 0") {
            return kMalformed;
        }
        *installed = reply == "OK 1";
        return S_OK;
    }

    // The service has no notion of a pass, so First and Later ask the same thing.
    HRESULT ListConnections(EnumerationPass, std::vector<GUID>* connections) override {
        std::string reply;
        if (const HRESULT hr = Ask("CONNECTIONS", reply); FAILED(hr)) {
            return hr;
        }
        // ReplyResult also accepts "OK <...>", but a list must be a bare "OK", which gives no
        // connections, or "OK" followed by lines.
        if (reply != "OK" && reply.rfind("OK\n", 0) != 0) {
            return kMalformed;
        }
        std::vector<GUID> listed;
        for (const std::string& line : BodyLines(reply)) {
            const auto guid = GuidFromString(line);
            // One bad line rejects the whole list and leaves *connections unchanged.
            if (!guid) {
                return kMalformed;
            }
            listed.push_back(*guid);
        }
        *connections = std::move(listed);
        return S_OK;
    }

    HRESULT ReadConnection(REFGUID connection, ConnectionRecord* record) override {
        std::string reply;
        if (const HRESULT hr = Ask("CONNECTION " + GuidToString(connection), reply); FAILED(hr)) {
            return hr;
        }
        if (reply != "OK" && reply.rfind("OK\n", 0) != 0) {
            return kMalformed;
        }
        ConnectionRecord read;
        // The GUID comes from the request, not the reply. Parsing goes into a local, so *record
        // changes only on success.
        read.guid = connection;
        if (const HRESULT hr = ParseConnection(BodyLines(reply), &read); FAILED(hr)) {
            return hr;
        }
        *record = std::move(read);
        return S_OK;
    }

    HRESULT SetSharing(REFGUID connection, SharingSide side) override {
        std::string reply;
        // Any success form of the reply counts, and its body is ignored.
        return Ask("SHARE " + GuidToString(connection) + " " + SideName(side), reply);
    }

private:
    // The reply when the service accepted the request; its failure otherwise. Blocks.
    HRESULT Ask(const std::string& command, std::string& reply) {
        // A transport failure becomes its Win32 error as an HRESULT before any reply is looked at.
        if (const DWORD error = m_requests.Exchange(command, reply); error != ERROR_SUCCESS) {
            return HRESULT_FROM_WIN32(error);
        }
        return ReplyResult(reply);
    }

    Requester m_requests;
};

} // namespace

// The caller owns the backend, which holds the endpoint for its whole life.
std::unique_ptr<SharingBackend>
CreateServiceSharingBackend(std::shared_ptr<wlansvc::protocol::ServiceEndpoint> endpoint) {
    return std::make_unique<ServiceSharingBackend>(std::move(endpoint));
}

} // namespace pondwick::sharing
