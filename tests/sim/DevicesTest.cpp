// What the simulated service does about single devices: counters made by the control, kick, block.
#include "platform/devices/devices.h"

#include "SendCommands.h"
#include "platform/wlansvc/protocol/Devices.h"
#include "platform/wlansvc/protocol/Text.h"
#include "platform/wlansvc/wlanapi.h"
#include "sim/wlan/CommandHandler.h"
#include "sim/wlan/InProcessBackend.h"
#include "sim/wlan/WlanService.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

using pondwick::sim::HandleCommand;
using pondwick::sim::WlanService;

using pondwick::sim::testing::Send;

// Requests use the colon, lower-case form of an address; replies print it with dashes in upper
// case, as 02-00-00-00-00-0A.
const std::string kA = "02:00:00:00:00:0a";
const std::string kB = "02:00:00:00:00:0b";

// Only the reply to each case's last request is compared. Traffic adds up per client: B gets 5+1=6
// received and 6+2=8 sent, and is listed before A because it was counted first. Counters outlive a
// client's leave but not a STOP. Blocking twice lists the client once, in the order first blocked,
// and an armed Block or QueryBlocked fault leaves the blocked list empty.
TEST(SimDevices, RequestsAndTheirReplies) {
    static const struct {
        const char* what;
        std::vector<std::string> requests; // the reply of the last one is checked
        std::string reply;
    } kCases[] = {
        {"nothing counted", {"START", "JOIN " + kA, "USAGE"}, "OK\n"},
        {"traffic adds up per client, in the order first counted",
         {"START", "JOIN " + kA, "JOIN " + kB, "TRAFFIC " + kB + " 5 6", "TRAFFIC " + kA + " 100 20",
          "TRAFFIC " + kB + " 1 2", "USAGE"},
         "OK\n02-00-00-00-00-0B 6 8\n02-00-00-00-00-0A 100 20\n"},
        {"traffic of a client that is not connected", {"START", "TRAFFIC " + kA + " 1 1"}, "FAIL 1168"},
        {"a malformed count", {"START", "JOIN " + kA, "TRAFFIC " + kA + " x 1"}, "FAIL 87"},
        {"a client that left stays counted",
         {"START", "JOIN " + kA, "TRAFFIC " + kA + " 7 8", "LEAVE " + kA, "USAGE"},
         "OK\n02-00-00-00-00-0A 7 8\n"},
        {"the counters end with the network",
         {"START", "JOIN " + kA, "TRAFFIC " + kA + " 7 8", "STOP", "START", "USAGE"},
         "OK\n"},
        {"USAGE takes no argument", {"USAGE 1"}, "FAIL 87"},
        {"a kicked client is gone", {"START", "JOIN " + kA, "KICK " + kA, "LEAVE " + kA}, "FAIL 1168"},
        {"a kicked client may join again", {"START", "JOIN " + kA, "KICK " + kA, "JOIN " + kA}, "OK"},
        {"kick a client that is not connected", {"START", "KICK " + kA}, "FAIL 1168"},
        {"kick a malformed address", {"START", "KICK 02:00:00:00:00"}, "FAIL 87"},
        {"a blocked client is sent off", {"START", "JOIN " + kA, "BLOCK " + kA, "LEAVE " + kA}, "FAIL 1168"},
        {"a blocked client cannot join", {"START", "BLOCK " + kA, "JOIN " + kA}, "FAIL 5"},
        {"the others still can", {"START", "BLOCK " + kA, "JOIN " + kB}, "OK"},
        {"blocked in the order blocked, once each",
         {"BLOCK " + kB, "BLOCK " + kA, "BLOCK " + kB, "BLOCKED"},
         "OK\n02-00-00-00-00-0B\n02-00-00-00-00-0A\n"},
        {"an unblocked client joins", {"BLOCK " + kA, "UNBLOCK " + kA, "START", "JOIN " + kA}, "OK"},
        {"unblock a client that is not blocked", {"UNBLOCK " + kA}, "FAIL 1168"},
        {"a failure injected into a block", {"FAULT Block 5", "BLOCK " + kA, "BLOCKED"}, "OK\n"},
        {"a failure injected into the counters", {"FAULT QueryUsage 50", "USAGE"}, "FAIL 50"},
        {"none can be for the blocked list", {"FAULT QueryBlocked 50", "BLOCKED"}, "OK\n"},
        {"a reset lets everyone in", {"BLOCK " + kA, "RESET", "BLOCKED"}, "OK\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // A fresh service for each case, so no client, counter or block carries over.
        WlanService service;
        EXPECT_EQ(Send(service, c.requests), c.reply);
    }
}

// The window hears a kick as any other leave.
TEST(SimDevices, KickAndBlockReportTheLeave) {
    WlanService service;
    std::vector<std::string> leaves;
    // Only peer state changes whose data is exactly one change record are copied out; a change to
    // the invalid state is a leave.
    service.AddListener([&leaves](const pondwick::wlansvc::Notification& n) {
        WLAN_HOSTED_NETWORK_DATA_PEER_STATE_CHANGE change;
        if (n.code == wlan_hosted_network_peer_state_change && n.data.size() == sizeof change) {
            std::memcpy(&change, n.data.data(), sizeof change);
            if (change.NewState.PeerAuthState == wlan_hosted_network_peer_state_invalid) {
                leaves.push_back(pondwick::wlansvc::protocol::FormatMac(change.NewState.PeerMacAddress));
            }
        }
    });
    // Both the kick of A and the block of B, which sends off the connected B, are heard as leaves,
    // in that order.
    EXPECT_EQ(Send(service, {"START", "JOIN " + kA, "JOIN " + kB, "KICK " + kA, "BLOCK " + kB}), "OK");
    EXPECT_EQ(leaves, (std::vector<std::string>{"02-00-00-00-00-0A", "02-00-00-00-00-0B"}));
}

TEST(SimDevices, TheBlockedSurviveARestartAndAFailedWriteChangesNothing) {
    // The process id in the folder name keeps runs of the test apart; a folder left from an
    // earlier run only makes mkdir fail.
    const std::string dir = testing::TempDir() + "pondwick-blocked-" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    const std::string file = dir + "/wlansvc.state";
    {
        // The service is destroyed at the end of the scope before the blocked file is checked;
        // that file lives next to the state file and must be readable by its owner alone.
        WlanService service(file);
        EXPECT_EQ(Send(service, {"BLOCK " + kA, "BLOCK " + kB, "UNBLOCK " + kA}), "OK");
    }
    struct stat info {};
    ASSERT_EQ(stat((dir + "/wlansvc.blocked").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    {
        // A new service on the same file sees only B, since A was unblocked before the restart,
        // and B still cannot join.
        WlanService service(file);
        EXPECT_EQ(HandleCommand(service, "BLOCKED"), "OK\n02-00-00-00-00-0B\n");
        EXPECT_EQ(Send(service, {"START", "JOIN " + kB}), "FAIL 5");
    }
    {
        // The folder does not exist, so the block cannot be written; the list stays empty, showing
        // the failed write changed nothing in memory either.
        WlanService service(dir + "/missing-folder/wlansvc.state");
        EXPECT_EQ(HandleCommand(service, "BLOCK " + kA), "FAIL 29");
        EXPECT_EQ(Send(service, {"BLOCKED"}), "OK\n");
    }
    // Removes the test's folder and all it holds.
    std::system(("rm -rf '" + dir + "'").c_str());
}

namespace devices = pondwick::devices;
namespace wlansvc = pondwick::wlansvc;

// A service that knows none of it: every call says so, and the window offers nothing.
class OlderBackend final : public wlansvc::Backend {
public:
    // Refuses every session, so each call through the devices library fails before reaching a
    // service.
    DWORD Open(wlansvc::NotificationListener*, std::unique_ptr<wlansvc::Session>&) override {
        return ERROR_SERVICE_NOT_ACTIVE;
    }
    DWORD TakeFault(std::string_view) override { return 0; }
};

class BackendScope {
public:
    // Sets the backend for the life of the scope and clears it on destruction, even when an ASSERT
    // leaves the test early.
    explicit BackendScope(wlansvc::Backend& backend) { wlansvc::SetBackendForTesting(&backend); }
    ~BackendScope() { wlansvc::SetBackendForTesting(nullptr); }
};

// Supports is asked while a QueryUsage fault is armed and does not use it up, so the first
// QueryUsage still returns the armed code. The code a service call fails with reaches the caller
// unchanged, as the Unblock check shows.
TEST(Devices, AskTheServiceTheHotspotRunsOn) {
    WlanService service;
    pondwick::sim::InProcessBackend backend(service);
    const BackendScope scope(backend);
    const devices::MacAddress a{0x02, 0, 0, 0, 0, 0x0A};
    // Asking what the machine can do uses up no failure armed for the calls themselves.
    EXPECT_EQ(HandleCommand(service, "FAULT QueryUsage 1359"), "OK");
    EXPECT_TRUE(devices::Supports(devices::Capability::Usage));
    EXPECT_TRUE(devices::Supports(devices::Capability::Block));
    std::vector<devices::DeviceUsage> usage;
    EXPECT_EQ(devices::QueryUsage(usage), 1359u);
    EXPECT_EQ(Send(service, {"START", "JOIN " + kA, "TRAFFIC " + kA + " 3 4"}), "OK");
    // The armed fault was used up by the first QueryUsage, so this one succeeds and sees A's
    // traffic.
    ASSERT_EQ(devices::QueryUsage(usage), 0u);
    ASSERT_EQ(usage.size(), 1u);
    EXPECT_EQ(usage[0].received, 3u);
    EXPECT_EQ(usage[0].sent, 4u);
    EXPECT_EQ(devices::Block(a), 0u);
    // Blocking A sent it off, so there is nothing left to kick.
    EXPECT_EQ(devices::Kick(a), static_cast<DWORD>(ERROR_NOT_FOUND)) << "sent off by the block";
    EXPECT_EQ(HandleCommand(service, "FAULT Unblock 1359"), "OK");
    EXPECT_EQ(devices::Unblock(a), 1359u) << "the service's code reaches the caller";
}

// Every capability is reported unsupported with a reason. QueryUsage empties the vector it is
// given, though it held one entry, and Block fails as unsupported too.
TEST(Devices, AnOlderServiceOffersNothingAndSaysWhy) {
    OlderBackend backend;
    const BackendScope scope(backend);
    for (const auto what :
         {devices::Capability::Usage, devices::Capability::Kick, devices::Capability::Block}) {
        EXPECT_FALSE(devices::Supports(what));
        EXPECT_NE(devices::WhyUnsupported(what), L"");
    }
    std::vector<devices::DeviceUsage> usage{devices::DeviceUsage{}};
    EXPECT_EQ(devices::QueryUsage(usage), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    EXPECT_TRUE(usage.empty());
    EXPECT_EQ(devices::Block({}), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}

// The program reads only what the protocol says: a list, or nothing.
TEST(DevicesReplies, ReadBackWhatTheServicesWriteAndNothingElse) {
    // The largest 64-bit count must survive the round trip. A bare OK is an empty list. Refused
    // replies: a failure, text after OK, a missing count, a negative count, a count one past the
    // 64-bit maximum, and an address that is not one.
    const std::vector<wlansvc::DeviceCounters> usage = {{{2, 0, 0, 0, 0, 0x0A}, 18446744073709551615u, 0},
                                                        {{2, 0, 0, 0, 0, 0x0B}, 5, 6}};
    const auto parsed = wlansvc::protocol::ParseUsageReply(wlansvc::protocol::FormatUsageReply(usage));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->size(), 2u);
    EXPECT_EQ((*parsed)[0].received, 18446744073709551615u);
    EXPECT_EQ((*parsed)[1].mac, usage[1].mac);
    EXPECT_EQ((*parsed)[1].sent, 6u);
    EXPECT_TRUE(wlansvc::protocol::ParseUsageReply("OK"));
    for (const char* reply : {"FAIL 5", "OK 1", "OK\n02-00-00-00-00-0A 1\n", "OK\n02-00-00-00-00-0A -1 2\n",
                              "OK\n02-00-00-00-00-0A 1 18446744073709551616\n", "OK\nxx 1 2\n"}) {
        EXPECT_FALSE(wlansvc::protocol::ParseUsageReply(reply)) << reply;
    }
    // Both address forms are read, dashes in upper case and colons in lower case; an address with
    // only five octets makes the whole reply refused.
    const auto macs = wlansvc::protocol::ParseMacListReply("OK\n02-00-00-00-00-0B\n02:00:00:00:00:0a\n");
    ASSERT_TRUE(macs);
    EXPECT_EQ(*macs, (std::vector<wlansvc::MacAddress>{{2, 0, 0, 0, 0, 0x0B}, {2, 0, 0, 0, 0, 0x0A}}));
    EXPECT_FALSE(wlansvc::protocol::ParseMacListReply("OK\n02-00-00-00-00\n"));
}

} // namespace
