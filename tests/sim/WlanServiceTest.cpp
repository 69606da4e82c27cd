// The simulated wireless service hosted in the test process, through its text protocol.
#include "sim/wlan/WlanService.h"

#include "SendCommands.h"
#include "platform/wlansvc/protocol/Diagnosis.h"
#include "platform/wlansvc/wlanapi.h"
#include "sim/common/SimPaths.h"
#include "sim/wlan/CommandHandler.h"
#include "sim/wlan/SimClient.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using pondwick::sim::HandleCommand;
using pondwick::sim::WlanService;

using pondwick::sim::testing::Send;

// Each case runs its requests in order against a service of its own and checks only the reply to
// the last request, so earlier requests act as set-up: in "the same address twice" the first JOIN
// must succeed for the second to be refused with FAIL 183.
TEST(WlanService, RequestsAndTheirReplies) {
    static const struct {
        const char* what;
        std::vector<std::string> requests; // the reply of the last one is checked
        std::string reply;
    } kCases[] = {
        {"ping", {"PING"}, "PONG"},
        {"an unknown command", {"FROB"}, "FAIL 87"},
        {"an empty request", {""}, "FAIL 87"},
        {"start on a fresh service", {"START"}, "OK"},
        {"start twice", {"START", "START"}, "OK"},
        {"stop while idle", {"STOP"}, "FAIL 5023"},
        {"force stop while idle", {"FORCE_STOP"}, "FAIL 5023"},
        {"start while disallowed", {"ENABLE 0", "START"}, "FAIL 5023"},
        {"start while the radio is off", {"RADIO off", "START"}, "FAIL 5023"},
        {"join an idle network", {"JOIN 02:00:00:00:00:01"}, "FAIL 5023"},
        {"join a started network", {"START", "JOIN 02:00:00:00:00:01 ip=10.0.0.2 name=alpha"}, "OK"},
        {"a malformed address", {"START", "JOIN 02:00:00:00:00"}, "FAIL 87"},
        {"a malformed IP address", {"START", "JOIN 02:00:00:00:00:01 ip=10.0.0.256"}, "FAIL 87"},
        {"a malformed host name", {"START", "JOIN 02:00:00:00:00:01 name=-bad"}, "FAIL 87"},
        {"the same address twice", {"START", "JOIN 02:00:00:00:00:01", "JOIN 02-00-00-00-00-01"}, "FAIL 183"},
        {"beyond the peer limit",
         {"SET_PROPERTY 0 01000000410000000000000000000000000000000000000000000000000000000000000001000000",
          "START", "JOIN 02:00:00:00:00:01", "JOIN 02:00:00:00:00:02"},
         "FAIL 170"},
        {"a peer limit of 0",
         {"SET_PROPERTY 0 01000000410000000000000000000000000000000000000000000000000000000000000000000000"},
         "FAIL 87"},
        {"a name of 33 bytes",
         {"SET_PROPERTY 0 21000000410000000000000000000000000000000000000000000000000000000000000001000000"},
         "FAIL 87"},
        {"settings of 39 bytes",
         {"SET_PROPERTY 0 010000004100000000000000000000000000000000000000000000000000000000000000010000"},
         "FAIL 87"},
        {"leave an unknown client", {"START", "LEAVE 02:00:00:00:00:09"}, "FAIL 1168"},
        {"a passphrase of 7 bytes", {"SET_KEY 1 1 3132333435363700"}, "FAIL 87"},
        {"a passphrase without its terminator", {"SET_KEY 1 1 3132333435363738"}, "FAIL 87"},
        {"a passphrase of 8 bytes",
         {"SET_KEY 1 1 313233343536373800", "QUERY_KEY"},
         "OK 1 1 313233343536373800"},
        {"a fresh key", {"QUERY_KEY"}, "OK 0 0 -"},
        {"an injected failure once", {"FAULT WlanHostedNetworkStartUsing 5", "START"}, "FAIL 5"},
        {"an injected failure is used up",
         {"FAULT WlanHostedNetworkStartUsing 5 once", "START", "START"},
         "OK"},
        {"an injected failure until cleared",
         {"FAULT WlanHostedNetworkInitSettings 0x32 always", "INIT_SETTINGS", "INIT_SETTINGS"},
         "FAIL 50"},
        {"a cleared failure",
         {"FAULT WlanHostedNetworkInitSettings 50 always", "CLEAR_FAULT", "INIT_SETTINGS"},
         "OK"},
        {"a failure code of 0", {"FAULT WlanOpenHandle 0"}, "FAIL 87"},
        {"the status of an active network",
         {"START", "JOIN 02:00:00:00:00:01", "JOIN 02:00:00:00:00:02", "QUERY_STATUS"},
         "OK 2 {7A3B9C21-5E4D-4F60-9A1B-2C3D4E5F6071} 02-50-57-00-00-01 2437000 2 02-00-00-00-00-01/1 "
         "02-00-00-00-00-02/1"},
        {"the enable flag", {"ENABLE 0", "QUERY_PROPERTY 3"}, "OK 2 00000000"},
        {"the security settings", {"QUERY_PROPERTY 1"}, "OK 0 0700000004000000"},
        {"resolve a client's name",
         {"START", "JOIN 02:00:00:00:00:01 ip=10.0.0.2 name=alpha", "RESOLVE 10.0.0.2"},
         "OK alpha"},
        {"resolve an unknown address", {"RESOLVE 10.0.0.3"}, "FAIL 1168"},
        {"the ARP table",
         {"START", "JOIN 02:00:00:00:00:01 ip=10.0.0.2", "JOIN 02:00:00:00:00:02", "ARP"},
         "OK\n10.0.0.2 02-00-00-00-00-01 dynamic\n"},
        {"the ARP table after a flush",
         {"START", "JOIN 02:00:00:00:00:01 ip=10.0.0.2", "ARP_DELAY 600000", "ARP_FLUSH", "ARP"},
         "OK\n"},
        {"a flushed client reappears",
         {"START", "JOIN 02:00:00:00:00:01 ip=10.0.0.2", "ARP_DELAY 600000", "ARP_FLUSH", "ARP_DELAY 0",
          "ARP"},
         "OK\n10.0.0.2 02-00-00-00-00-01 dynamic\n"},
        {"a client that joins after a flush is listed",
         {"START", "ARP_DELAY 600000", "ARP_FLUSH", "JOIN 02:00:00:00:00:01 ip=10.0.0.2", "ARP"},
         "OK\n10.0.0.2 02-00-00-00-00-01 dynamic\n"},
        {"a client that left is not listed",
         {"START", "JOIN 02:00:00:00:00:01 ip=10.0.0.2", "LEAVE 02:00:00:00:00:01", "ARP"},
         "OK\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // A new service for every case keeps state such as a started network, an injected fault or
        // a cleared enable flag from reaching the next case.
        WlanService service;
        // The case description appears in any failure message through SCOPED_TRACE, since all
        // cases share this one expectation line.
        EXPECT_EQ(Send(service, c.requests), c.reply);
    }
}

// A client's entry comes back after a flush as a kernel relearns it, not seconds later: the window shows a
// client's address within its resolver's next look.
TEST(WlanService, AFlushedEntryIsRelearnedWithinTensOfMilliseconds) {
    WlanService service;
    // Describe returns the service's status as name=value lines; only the ARP delay entry matters
    // here.
    const std::string status = service.Describe();
    const std::size_t at = status.find("arp_delay_ms=");
    // Without this assert an absent key would give npos, and npos + 13 wraps around to a small
    // valid position, so the number read below would be meaningless.
    ASSERT_NE(at, std::string::npos) << status;
    // The 13 skips the length of "arp_delay_ms=", and stol reads the digits up to the newline:
    // "arp_delay_ms=20\n" gives 20, which passes because it is below 100.
    EXPECT_LT(std::stol(status.substr(at + 13)), 100);
}

// The diagnosis names what the simulated world holds against a hotspot, and the command that clears it.
TEST(WlanService, DiagnosisNamesTheRadioTheEnableFlagAndEachFailure) {
    WlanService service;
    // Each call sends a fresh DIAGNOSE, keeps only the checks in the Problem state and joins each
    // as "facts: advice" on its own line, so the result reflects the service at the moment of the
    // call.
    const auto problems = [&service] {
        std::string text;
        const auto checks =
            pondwick::wlansvc::protocol::ParseDiagnosisReply(HandleCommand(service, "DIAGNOSE"));
        // A reply that does not parse gives an empty list and so an empty string, which would
        // match the clean case below; this expectation makes that failure visible.
        EXPECT_TRUE(checks);
        for (const auto& check :
             checks.value_or(std::vector<pondwick::wlansvc::protocol::DiagnosisCheck>{})) {
            if (check.state == pondwick::wlansvc::protocol::CheckState::Problem) {
                text += check.facts + ": " + check.advice + "\n";
            }
        }
        return text;
    };
    EXPECT_EQ(problems(), "");
    // Three problems at once: the radio switched off, the hosted network disallowed, and a fault
    // that stays until cleared.
    Send(service, {"RADIO off", "ENABLE 0", "FAULT WlanHostedNetworkStartUsing 1610 always"});
    // The expected text fixes both the wording and the order of the problems: radio, then enable
    // flag, then each injected failure with the command that clears it.
    EXPECT_EQ(problems(), "the simulated radio is off: Switch it on: pondwick-sim radio on\n"
                          "the hosted network is disallowed: Allow it: pondwick-sim allow\n"
                          "WlanHostedNetworkStartUsing fails with 1610 always: Clear it: pondwick-sim clear "
                          "WlanHostedNetworkStartUsing\n");
}

TEST(WlanService, NotificationsFollowEveryTransition) {
    static const struct {
        const char* what;
        std::vector<std::string> requests;
        std::vector<std::string> events;
    } kCases[] = {
        {"start, a client, stop",
         {"START", "JOIN 02:00:00:00:00:01", "STOP"},
         {"HNWK-NOTIFY 0x80 0x1000 010000000200000011000000",
          "HNWK-NOTIFY 0x80 0x1001 02000000000100000000000002000000000100000100000014000000",
          "HNWK-NOTIFY 0x80 0x1000 020000000100000011000000"}},
        {"disallowing an active network",
         {"START", "ENABLE 0"},
         {"HNWK-NOTIFY 0x80 0x1000 010000000200000011000000",
          "HNWK-NOTIFY 0x80 0x1000 02000000000000001a000000"}},
        {"the radio off and on",
         {"RADIO off", "RADIO off", "RADIO on"},
         {"HNWK-NOTIFY 0x80 0x1000 01000000000000000c000000",
          "HNWK-NOTIFY 0x80 0x1000 00000000010000000b000000"}},
        {"a raw record of any source and size", {"RAW 0x8 0x1000 aabbcc"}, {"HNWK-NOTIFY 0x8 0x1000 aabbcc"}},
        {"a raw record without data", {"RAW 0x80 0x1001 -"}, {"HNWK-NOTIFY 0x80 0x1001 -"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        WlanService service;
        std::vector<std::string> events;
        // The listener stores each notification as text in the local vector, which it captures by
        // reference.
        const auto id = service.AddListener([&](const pondwick::wlansvc::Notification& n) {
            // The shared kEventPrefix is cut off, so the expected strings start at "HNWK-NOTIFY".
            events.push_back(pondwick::sim::FormatNotifyEvent(n).substr(pondwick::sim::kEventPrefix.size()));
        });
        Send(service, c.requests);
        // The listener is removed while events is still alive: events is declared after service
        // and is destroyed first, so a notification sent during the service's destruction would
        // otherwise reach a dead vector.
        service.RemoveListener(id);
        // The lists are compared whole, so an extra or a missing event fails the case; a repeated
        // "RADIO off" must add nothing, which is why three requests expect two events.
        EXPECT_EQ(events, c.events);
    }
}

TEST(WlanService, SettingsSurviveARestartInAPrivateFile) {
    // The process id in the folder name keeps test processes that run side by side from sharing a
    // state file.
    const std::string dir = testing::TempDir() + "pondwick-state-" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    const std::string file = dir + "/wlansvc.state";
    {
        // Each scope creates a new service on the same file, standing in for a restart of the
        // service; the later scopes see only what reached the file.
        WlanService service(file);
        EXPECT_EQ(
            Send(service, {"SET_PROPERTY 0 "
                           "03000000616263000000000000000000000000000000000000000000000000000000000007000000",
                           "SET_KEY 1 1 7365637265742d6b657900", "ENABLE 0"}),
            "OK");
    }
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // Only the owner may read or write the file, since it holds the key.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    {
        WlanService service(file);
        const std::string status = service.Describe();
        EXPECT_NE(status.find("name=abc\n"), std::string::npos) << status;
        EXPECT_NE(status.find("max_peers=7\n"), std::string::npos);
        EXPECT_NE(status.find("enabled=0\n"), std::string::npos);
        // The status names the kind of key but not its bytes; the next line checks that the
        // passphrase text does not appear.
        EXPECT_NE(status.find("key=passphrase persistent\n"), std::string::npos);
        EXPECT_EQ(status.find("secret"), std::string::npos) << "the key must never be shown";
        // Only QUERY_KEY returns the key, as the same hex bytes it was set with.
        EXPECT_EQ(HandleCommand(service, "QUERY_KEY"), "OK 1 1 7365637265742d6b657900");
        EXPECT_EQ(HandleCommand(service, "RESET"), "OK");
    }
    {
        WlanService service(file);
        // A third instance sees a fresh key, so the RESET of the second instance also reached the
        // file.
        EXPECT_EQ(HandleCommand(service, "QUERY_KEY"), "OK 0 0 -");
    }
    // A write that cannot be made is refused, and nothing changes.
    {
        // The folder this path names was never created, so the service cannot write its state
        // file.
        WlanService service(dir + "/missing-folder/wlansvc.state");
        EXPECT_EQ(HandleCommand(service, "SET_KEY 1 1 7365637265742d6b657900"), "FAIL 29");
        // The refused SET_KEY leaves the key as it was, in memory as well as on disk.
        EXPECT_EQ(HandleCommand(service, "QUERY_KEY"), "OK 0 0 -");
    }
    // The path is single-quoted so that the shell removes the folder as one word.
    std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
