// The console tools' view of the current machine's wireless service, over its socket protocol.
#include "platform/machine/machine.h"
#include "platform/win/errors.h"
#include "platform/wlansvc/protocol/ServiceClient.h"
#include "platform/wlansvc/protocol/Text.h"
#include "tools/common/HostedNetworkControl.h"

#include <cstdio>
#include <sstream>

namespace pondwick::tools {
namespace {

// The hosted network's adapter as the simulated service's clients see it; a service that knows the address
// says it on the reply's first line ("interface=<address>").
constexpr char kHostedAdapterAddress[] = "192.168.137.1";
constexpr std::string_view kInterfaceField = "interface=";
constexpr unsigned kHostedAdapterIndex = 0x11;

// Accepts exactly six hyphen-separated hex fields of one or two digits each. The extra %c makes
// sscanf return 7 when anything trails the last field, so "aa-bb-cc-dd-ee-ff" gives 6 and is
// accepted, while "aa-bb-cc-dd-ee-ff0" gives 7 and is rejected. mac is written only on success.
bool ParseHyphenMac(const std::string& text, std::array<std::uint8_t, 6>& mac) {
    unsigned bytes[6];
    char tail = 0;
    if (std::sscanf(text.c_str(), "%2x-%2x-%2x-%2x-%2x-%2x%c", &bytes[0], &bytes[1], &bytes[2], &bytes[3],
                    &bytes[4], &bytes[5], &tail) != 6) {
        return false;
    }
    for (int i = 0; i < 6; ++i) {
        mac[i] = static_cast<std::uint8_t>(bytes[i]);
    }
    return true;
}

class ServiceControl final : public HostedNetworkControl {
public:
    explicit ServiceControl(std::unique_ptr<wlansvc::protocol::ServiceClient> client)
        : m_client(std::move(client)) {}

    bool ReadArpTable(ArpInterface& table, std::string& error) override {
        std::string reply;
        if (!Request("ARP", reply, error)) {
            return false;
        }
        // Resets the whole table, entries included, so an earlier read never leaks into this one.
        // The default address stays unless the reply names a valid IPv4 address.
        table = ArpInterface{kHostedAdapterAddress, kHostedAdapterIndex, {}};
        std::istringstream lines(reply);
        std::string line;
        // The first line is the status that Request has already checked, so it is discarded here.
        std::getline(lines, line); // "OK"
        while (std::getline(lines, line)) {
            // Matches only at position 0. An "interface=" value that is not IPv4 is ignored, and
            // the default address stands.
            if (line.rfind(kInterfaceField, 0) == 0) {
                if (const std::string address = line.substr(kInterfaceField.size());
                    wlansvc::protocol::IsIpv4(address)) {
                    table.address = address;
                }
                continue;
            }
            std::istringstream fields(line);
            ArpEntry entry;
            std::string mac, type;
            if (fields >> entry.address >> mac >> type && ParseHyphenMac(mac, entry.mac)) {
                // Any type other than "static" counts as dynamic.
                entry.isStatic = type == "static";
                table.entries.push_back(std::move(entry));
            }
        }
        return true;
    }

    bool FlushArpTable(std::string& error) override {
        std::string reply;
        return Request("ARP_FLUSH", reply, error);
    }

    bool SetHostedNetworkAllowed(bool allowed, std::string& error) override {
        std::string reply;
        return Request(allowed ? "ENABLE 1" : "ENABLE 0", reply, error);
    }

private:
    // Blocks until the reply or the client's timeout.
    bool Request(const char* command, std::string& reply, std::string& error) {
        const int result = m_client->Request(command, reply);
        // The client reports a timeout as -2; every other non-zero result is treated as a lost
        // connection.
        if (result == -2) {
            error = "The wireless service did not answer in time.";
            return false;
        }
        if (result != 0) {
            error = "The connection to the wireless service was lost.";
            return false;
        }
        // This exact reply has to be tested before the general "FAIL" prefix below, or it would
        // get the generic refusal message instead of the access one.
        if (reply == "FAIL 5") {
            error = "The wireless service refused us: only root and the members of its group may use it.";
            return false;
        }
        if (reply.rfind("FAIL", 0) == 0) {
            error = "The wireless service refused the request (" + reply + ").";
            return false;
        }
        // Only the reply's prefix is checked, so an "OK" line followed by data lines still passes.
        if (reply.rfind("OK", 0) != 0) {
            error = "The wireless service gave an unexpected reply.";
            return false;
        }
        return true;
    }

    std::unique_ptr<wlansvc::protocol::ServiceClient> m_client;
};

} // namespace

std::unique_ptr<HostedNetworkControl> ConnectToService(ServiceStart start, std::string& error) {
    const auto endpoint = machine::CurrentMachine().WirelessEndpoint();
    // Any EnsureRunning result other than ERROR_SUCCESS or ERROR_ACCESS_DENIED ends the connection
    // attempt here, with nullptr.
    if (start == ServiceStart::StartWhenStopped) {
        // Only the simulated service is ever started; the machine's own answers or not.
        switch (endpoint->EnsureRunning()) {
        case ERROR_SUCCESS:
            break;
        case ERROR_ACCESS_DENIED:
            error = "The wireless service refused us: only root and the members of its group may use it.";
            return nullptr;
        default:
            error = "The wireless service is not running and cannot be started.";
            return nullptr;
        }
    }
    const std::string path = endpoint->SocketPath();
    auto client = std::make_unique<wlansvc::protocol::ServiceClient>();
    // An empty socket path is treated the same as a failed connect. Both return nullptr with the
    // error set.
    if (path.empty() || client->Connect(path) != 0) {
        error =
            "The wireless service is not running (start Pondwick, or pondwick-sim start; on this computer's "
            "own machine, the pondwick-hostd service).";
        return nullptr;
    }
    // The client's ownership moves into the control, which keeps it open for all later requests.
    return std::make_unique<ServiceControl>(std::move(client));
}

} // namespace pondwick::tools
