// What the console tools need from the current machine's wireless service: its ARP table of the hosted
// network's clients, emptying that table, and the hosted network's enable flag.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pondwick::tools {

struct ArpEntry {
    std::string address; // dotted IPv4 text
    std::array<std::uint8_t, 6> mac{};
    bool isStatic = false;
};

struct ArpInterface {
    std::string address; // the interface's own IPv4 address
    unsigned index = 0;
    std::vector<ArpEntry> entries;
};

// Every call returns true on success; on failure `error` says why in a sentence fit for the user.
class HostedNetworkControl {
public:
    HostedNetworkControl() = default;
    HostedNetworkControl(const HostedNetworkControl&) = delete;
    HostedNetworkControl& operator=(const HostedNetworkControl&) = delete;
    virtual ~HostedNetworkControl() = default;

    // The hosted network's adapter with the clients the service's ARP table holds. Blocks.
    virtual bool ReadArpTable(ArpInterface& table, std::string& error) = 0;
    // Empties the table; clients still connected reappear in it by themselves. Blocks.
    virtual bool FlushArpTable(std::string& error) = 0;
    // Allows or disallows the hosted network; disallowing stops an active one. Blocks.
    virtual bool SetHostedNetworkAllowed(bool allowed, std::string& error) = 0;
};

enum class ServiceStart {
    Never,            // report on what runs
    StartWhenStopped, // start the simulated service when it does not run (the machine's own is never started)
};

// The current machine's wireless service, or null with `error` saying why it cannot be used.
std::unique_ptr<HostedNetworkControl> ConnectToService(ServiceStart start, std::string& error);

} // namespace pondwick::tools
