/*
 * Tests the arp and netsh console tools as plain functions, with every outside input passed in: a
 * fake hosted network service, the kernel's ARP table text and the list of network devices. RunArp
 * prints the service's interface first and then the kernel rows grouped by device, in the layout
 * the resolver parses. RunNetsh maps a few netsh command lines onto service calls. It connects
 * through a callback that can fail and reports through its exit code, output and error text.
 */
#include "clients/ArpTable.h"
#include "tools/common/ArpTool.h"
#include "tools/common/NetshTool.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using pondwick::tools::ArpEntry;
using pondwick::tools::ArpInterface;
using pondwick::tools::DeviceInfo;

// A read returns the configured interface unless told to fail. The two commands record their name
// before checking fail, so a failing call still shows in calls, and they write the error text
// every time, although it matters only when they return false.
class FakeService final : public pondwick::tools::HostedNetworkControl {
public:
    bool ReadArpTable(ArpInterface& table, std::string& error) override {
        if (fail) {
            error = "The service did not answer.";
            return false;
        }
        table = hosted;
        return true;
    }
    bool FlushArpTable(std::string& error) override {
        calls->push_back("flush");
        error = "The service did not answer.";
        return !fail;
    }
    bool SetHostedNetworkAllowed(bool allowed, std::string& error) override {
        calls->push_back(allowed ? "allow" : "disallow");
        error = "The service did not answer.";
        return !fail;
    }

    ArpInterface hosted{"192.168.137.1", 0x11, {}};
    bool fail = false;
    // RunNetsh takes ownership of the fake through the connect callback and can destroy it before
    // the checks, so those tests point calls at a vector of their own.
    std::vector<std::string>* calls = &ownCalls; // outlives the service where a test needs that

private:
    std::vector<std::string> ownCalls;
};

constexpr char kProcArp[] = "IP address       HW type     Flags       HW address            Mask     Device\n"
                            "172.17.0.1       0x1         0x2         02:42:ac:11:00:01     *        eth0\n"
                            "172.17.0.9       0x1         0x0         00:00:00:00:00:00     *        eth0\n"
                            "10.9.0.1         0x1         0x6         52:54:00:AB:cd:02     *        wlan7\n"
                            "172.17.0.5       0x1         0x2         02:42:ac:11:00:05     *        eth0\n";
// Name, address and index; eth0's index 2 shows in its header as 0x2, and lo has no rows, so no
// block is printed for it.
const std::vector<DeviceInfo> kDevices = {{"eth0", "172.17.0.2", 2}, {"lo", "127.0.0.1", 1}};

const ArpEntry kPhone{"192.168.137.42", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, false};

TEST(ArpTool, PrintsTheHostedClientsFirstThenTheKernelTable) {
    FakeService service;
    // The last field marks an entry as static, as the broadcast row's output shows.
    service.hosted.entries = {kPhone, {"192.168.137.255", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, true}};
    std::string out, err;
    ASSERT_EQ(pondwick::tools::RunArp({"-a"}, &service, "", kProcArp, kDevices, out, err), 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(out, "\n"
                   "Interface: 192.168.137.1 --- 0x11\n"
                   "  Internet Address      Physical Address      Type\n"
                   "  192.168.137.42        00-1a-2b-3c-4d-5e     dynamic\n"
                   "  192.168.137.255       ff-ff-ff-ff-ff-ff     static\n"
                   "\n"
                   "Interface: 172.17.0.2 --- 0x2\n"
                   "  Internet Address      Physical Address      Type\n"
                   "  172.17.0.1            02-42-ac-11-00-01     dynamic\n"
                   "  172.17.0.5            02-42-ac-11-00-05     dynamic\n"
                   "\n"
                   "Interface: 0.0.0.0 --- 0x0\n"
                   "  Internet Address      Physical Address      Type\n"
                   "  10.9.0.1              52-54-00-ab-cd-02     static\n");
    // What the tool prints is what the resolver reads.
    EXPECT_EQ(FindIpAddressInArpTable(WidenArpOutput(out), TEXT("00-1a-2b-3c-4d-5e")),
              WStringView(TEXT("192.168.137.42")));
}

TEST(ArpTool, WorksWithoutTheServiceAndSaysSo) {
    // Neither a missing service nor one that fails to answer changes the exit code: the error goes
    // to err and the kernel rows are still read. /proc text that is empty, header included, counts
    // as an empty table.
    static const struct {
        bool running;
        bool fails;
        const char* procArp;
        const char* out;
    } kCases[] = {
        {false, false, "IP address HW type Flags HW address Mask Device\n", "No ARP Entries Found.\n"},
        {true, true, "IP address HW type Flags HW address Mask Device\n", "No ARP Entries Found.\n"},
        {true, false, "", "No ARP Entries Found.\n"},
    };
    for (const auto& c : kCases) {
        FakeService service;
        service.fail = c.fails;
        std::string out, err;
        EXPECT_EQ(pondwick::tools::RunArp({"-a"}, c.running ? &service : nullptr,
                                          "The simulated wireless service is not running.", c.procArp,
                                          kDevices, out, err),
                  0);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(err.empty(), c.running && !c.fails) << err;
    }
}

TEST(ArpTool, OtherArgumentsGiveTheUsageAndFail) {
    // Missing, extra, unknown and differently cased switches each give the usage on err, nothing
    // on out and a nonzero code.
    static const std::vector<std::string> kCases[] = {{}, {"-d"}, {"-a", "10.0.0.1"}, {"-A"}, {"--help"}};
    for (const auto& arguments : kCases) {
        std::string out, err;
        EXPECT_NE(pondwick::tools::RunArp(arguments, nullptr, "", kProcArp, kDevices, out, err), 0);
        EXPECT_EQ(out, "");
        EXPECT_NE(err.find("Usage: arp -a"), std::string::npos);
    }
}

TEST(NetshTool, RunsTheKnownCommandsAgainstTheService) {
    // Keywords match in any case, and mode=maybe is an unknown command. A service that cannot be
    // reached is never called, and the message from connect reaches err. A call that fails is
    // still recorded and gives exit code 1.
    static const struct {
        std::vector<std::string> arguments;
        bool running;
        bool fails;
        int code;
        const char* call; // null: the service is not asked
        const char* out;
        const char* errPart;
    } kCases[] = {
        {{"interface", "ip", "delete", "arpcache"}, true, false, 0, "flush", "Ok.\n\n", nullptr},
        {{"INTERFACE", "IP", "Delete", "ArpCache"}, true, false, 0, "flush", "Ok.\n\n", nullptr},
        {{"wlan", "set", "hostednetwork", "mode=allow"},
         true,
         false,
         0,
         "allow",
         "The hosted network is now allowed.\n\n",
         nullptr},
        {{"wlan", "set", "hostednetwork", "mode=disallow"},
         true,
         false,
         0,
         "disallow",
         "The hosted network is now disallowed.\n\n",
         nullptr},
        {{"interface", "ip", "delete", "arpcache"}, false, false, 1, nullptr, "", "not running"},
        {{"wlan", "set", "hostednetwork", "mode=allow"}, true, true, 1, "allow", "", "did not answer"},
        {{"wlan", "set", "hostednetwork", "mode=maybe"}, true, false, 1, nullptr, "", "unknown command"},
        {{"interface", "ip", "delete"}, true, false, 1, nullptr, "", "unknown command"},
        {{}, true, false, 1, nullptr, "", "Usage:"},
    };
    for (const auto& c : kCases) {
        std::vector<std::string> calls;
        auto owned = std::make_unique<FakeService>();
        owned->fail = c.fails;
        owned->calls = &calls;
        const auto connect =
            [&](std::string& error) -> std::unique_ptr<pondwick::tools::HostedNetworkControl> {
            if (!c.running) {
                error = "The simulated wireless service is not running.";
                return nullptr;
            }
            return std::move(owned);
        };
        std::string out, err;
        EXPECT_EQ(pondwick::tools::RunNetsh(c.arguments, connect, out, err), c.code);
        EXPECT_EQ(out, c.out);
        if (c.errPart != nullptr) {
            EXPECT_NE(err.find(c.errPart), std::string::npos) << err;
        } else {
            EXPECT_EQ(err, "");
        }
        if (c.call != nullptr) {
            EXPECT_EQ(calls, std::vector<std::string>{c.call});
        } else {
            EXPECT_TRUE(calls.empty());
        }
    }
}

} // namespace
