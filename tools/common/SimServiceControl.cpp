// The console tools' view of the simulated wireless service, over its socket protocol.
#include "sim/wlan/SimClient.h"
#include "tools/common/HostedNetworkControl.h"

#include <cstdio>
#include <sstream>

namespace pondwick::tools {
namespace {

// The hosted network's adapter on the simulated machine, as the service's clients see it.
constexpr char kHostedAdapterAddress[] = "192.168.137.1";
constexpr unsigned kHostedAdapterIndex = 0x11;

// Needs exactly six hex fields of one or two digits, with nothing after them. A trailing character
// makes sscanf return 7, so the text is rejected and mac is left untouched.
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

class SimServiceControl final : public HostedNetworkControl {
public:
    explicit SimServiceControl(std::unique_ptr<sim::SimClient> client) : m_client(std::move(client)) {}

    bool ReadArpTable(ArpInterface& table, std::string& error) override {
        std::string reply;
        if (!Request("ARP", reply, error)) {
            return false;
        }
        // Starts from the fixed adapter address and index with no entries, so each call replaces
        // the whole earlier table.
        table = ArpInterface{kHostedAdapterAddress, kHostedAdapterIndex, {}};
        std::istringstream lines(reply);
        std::string line;
        // Drops the status line, which Request has already checked.
        std::getline(lines, line); // "OK"
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            ArpEntry entry;
            std::string mac, type;
            // Takes the address, MAC and type in order. A line that is short or has a malformed
            // MAC is dropped silently, and a type other than "static" counts as dynamic.
            if (fields >> entry.address >> mac >> type && ParseHyphenMac(mac, entry.mac)) {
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
        // -2 from the client is a timeout; any other non-zero result counts as a lost connection.
        if (result == -2) {
            error = "The simulated wireless service did not answer in time.";
            return false;
        }
        if (result != 0) {
            error = "The connection to the simulated wireless service was lost.";
            return false;
        }
        // The whole reply, for example "FAIL 3", goes into the message so the caller can see the
        // service's own code.
        if (reply.rfind("FAIL", 0) == 0) {
            error = "The simulated wireless service refused the request (" + reply + ").";
            return false;
        }
        // Only the prefix is checked, because the ARP reply has entry lines after its "OK".
        if (reply.rfind("OK", 0) != 0) {
            error = "The simulated wireless service gave an unexpected reply.";
            return false;
        }
        return true;
    }

    std::unique_ptr<sim::SimClient> m_client;
};

} // namespace

std::unique_ptr<HostedNetworkControl> ConnectToSimulatedService(std::string& error) {
    const std::string path = sim::ServiceSocketPath();
    // An empty path means the folder check failed, so no connection is tried.
    if (path.empty()) {
        error = "The simulated environment's folder cannot be used (it must belong to you, mode 0700).";
        return nullptr;
    }
    // A tool never starts the service: it reports on what runs.
    auto client = std::make_unique<sim::SimClient>();
    // Fails when nothing is listening, because this function never starts the service.
    if (client->Connect(path) != 0) {
        error = "The simulated wireless service is not running (start Pondwick, or run pondwick-sim start).";
        return nullptr;
    }
    // The control takes ownership of the connected client.
    return std::make_unique<SimServiceControl>(std::move(client));
}

} // namespace pondwick::tools
