// The real service process, driven through the control command, with a manager on the program's default
// backend: the socket, the service started on demand, notifications on the client library's thread.
#include "../wlan/RecordingSink.h"
#include "platform/devices/devices.h"
#include "platform/os/fault.h"
#include "platform/win/errors.h"
#include "sim/common/SimPaths.h"
#include "sim/wlan/SimClient.h"
#include "support/TestEnvironment.h"
#include "wlan/WlanHostedNetwork.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

struct Output {
    int status;
    std::string text;
};

// Runs the control command with fixed arguments (no shell word splitting of anything outside the test).
Output Control(const std::string& arguments) {
    const std::string command = std::string(PONDWICK_SIM_CTL) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    Output output{-1, {}};
    if (pipe == nullptr) {
        return output;
    }
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        output.text.append(buffer.data(), n);
    }
    const int status = pclose(pipe);
    output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

class ServiceProcessTest : public ::testing::Test {
protected:
    // The service must be gone before its folder goes.
    void TearDown() override { Control("stop"); }

    pondwick::test::IsolatedSettings m_settings;
    // A key the test can name; without one the run would get a key generated for its own folder.
    pondwick::test::ScopedEnv m_defaultKey{"PONDWICK_DEFAULT_KEY", std::string("SoftApDefault98760")};
    pondwick::test::TempSimDirectory m_simDir;
    const std::string& m_dir = m_simDir.Path();
};

TEST_F(ServiceProcessTest, APersonDrivesTheServiceWhileTheManagerWatches) {
    // The manager starts the service itself: no set-up step.
    {
        CWlanHostedNetwork manager;
        ASSERT_EQ(manager.Open(), S_OK);
        ASSERT_EQ(manager.ApplyConnectionSettings(TEXT("Integration"), 2), S_OK);
        WString key;
        ASSERT_EQ(manager.QueryKey(key), S_OK);
        EXPECT_EQ(key, TEXT("SoftApDefault98760"));
        RecordingSink sink;
        ASSERT_EQ(manager.AttachSink(&sink), S_OK);
        ASSERT_EQ(manager.StartNetwork(), S_OK);
        sink.WaitFor(1);

        EXPECT_EQ(Control("join 02:00:00:00:00:01 ip=192.168.137.2 name=alpha").status, 0);
        EXPECT_EQ(Control("join 02:00:00:00:00:02 ip=192.168.137.3").status, 0);
        const Output full = Control("join 02:00:00:00:00:03");
        EXPECT_EQ(full.status, 1) << "beyond the peer limit";
        EXPECT_EQ(full.text, "pondwick-sim: refused, error 170\n");
        sink.WaitFor(3);

        const Output status = Control("status");
        EXPECT_EQ(status.status, 0);
        EXPECT_NE(status.text.find("state=active\nradio=on\nenabled=1\nname=Integration\n"),
                  std::string::npos)
            << status.text;
        EXPECT_NE(status.text.find("peer=02-00-00-00-00-01 ip=192.168.137.2 name=alpha\n"),
                  std::string::npos);
        EXPECT_EQ(status.text.find("SoftAp"), std::string::npos) << "the key must never be shown";
        EXPECT_EQ(Control("arp").text,
                  "192.168.137.2 02-00-00-00-00-01 dynamic\n192.168.137.3 02-00-00-00-00-02 dynamic\n");
        EXPECT_EQ(Control("resolve 192.168.137.2").text, "alpha\n");

        EXPECT_EQ(Control("fail WlanHostedNetworkForceStop 5").status, 0);
        EXPECT_EQ(manager.ForceStopNetwork(), E_ACCESSDENIED);
        EXPECT_EQ(Control("disallow").status, 0);
        EXPECT_EQ(sink.WaitFor(7),
                  (std::vector<std::string>{"started", "joined 02-00-00-00-00-01", "joined 02-00-00-00-00-02",
                                            "left 02-00-00-00-00-01", "left 02-00-00-00-00-02", "stopped",
                                            "unavailable"}));
        EXPECT_EQ(manager.StartNetwork(), HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
        EXPECT_EQ(Control("allow").status, 0);
        EXPECT_EQ(sink.WaitFor(8).back(), "available");

        // The service goes away with the network active: the backend starts it again, reads its state and
        // tells what changed meanwhile.
        ASSERT_EQ(manager.StartNetwork(), S_OK);
        EXPECT_EQ(Control("join 02:00:00:00:00:04").status, 0);
        sink.WaitFor(10);
        EXPECT_EQ(Control("stop").text, "stopped\n");
        const std::vector<std::string> calls = sink.WaitFor(12);
        EXPECT_EQ(std::vector<std::string>(calls.begin() + 8, calls.end()),
                  (std::vector<std::string>{"started", "joined 02-00-00-00-00-04", "left 02-00-00-00-00-04",
                                            "stopped"}));
        bool started = true;
        EXPECT_EQ(manager.QueryStarted(started), S_OK);
        EXPECT_FALSE(started);
        manager.DetachSink();
    }
    struct stat info {};
    for (const char* file : {"/wlansvc.state", "/wlansvc.sock"}) {
        ASSERT_EQ(stat((m_dir + file).c_str(), &info), 0) << file;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
    }

    // The settings outlive the service process.
    EXPECT_EQ(Control("stop").text, "stopped\n");
    CWlanHostedNetwork manager;
    ASSERT_EQ(manager.Open(), S_OK);
    WString name;
    DWORD peers = 0;
    EXPECT_EQ(manager.QueryNetworkName(name), S_OK);
    EXPECT_EQ(manager.QueryMaxPeers(peers), S_OK);
    EXPECT_EQ(name, TEXT("Integration"));
    EXPECT_EQ(peers, 2u);
    EXPECT_EQ(Control("bogus").status, 2);
}

TEST_F(ServiceProcessTest, StatusOfAStoppedServiceStartsNothing) {
    const Output status = Control("status");
    EXPECT_EQ(status.status, 3);
    EXPECT_EQ(status.text, "not running\n");
    EXPECT_EQ(Control("stop").text, "not running\n") << "status started the service";
}

TEST_F(ServiceProcessTest, HelpSaysTheStatusNeverShowsTheKey) {
    EXPECT_NE(Control("help").text.find("(never the key)"), std::string::npos);
}

TEST_F(ServiceProcessTest, AnIdleServiceEndsByItselfButNotWhileItsNetworkRuns) {
    pondwick::test::ScopedEnv idle{"PONDWICK_SIMD_IDLE_MS", std::string("200")};
    ASSERT_EQ(Control("network start").status, 0);
    // Nothing is connected now, but the network runs.
    EXPECT_FALSE(pondwick::sim::WaitForServiceExit(1000));
    ASSERT_EQ(Control("network stop").status, 0);
    EXPECT_TRUE(pondwick::sim::WaitForServiceExit(20000));
    EXPECT_EQ(Control("stop").text, "not running\n");
    // The settings outlive it, in its state file.
    ASSERT_EQ(Control("start").status, 0);
    EXPECT_NE(Control("status").text.find("enabled=1\n"), std::string::npos);
}

// The thread that reads the service's events is a platform thread: when it cannot start, opening fails with
// a result instead of an exception, and nothing is left half-open.
TEST_F(ServiceProcessTest, AnEventReaderThatCannotStartFailsTheOpen) {
    HANDLE client = nullptr;
    DWORD version = 0;
    pondwick::os::FailCall("CreateThread", ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(WlanOpenHandle(2, nullptr, &version, &client), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    pondwick::os::ClearCallFailures();
    EXPECT_EQ(client, nullptr);

    CWlanHostedNetwork manager;
    ASSERT_EQ(manager.Open(), S_OK);
    RecordingSink sink;
    ASSERT_EQ(manager.AttachSink(&sink), S_OK);
    ASSERT_EQ(manager.StartNetwork(), S_OK);
    EXPECT_EQ(sink.WaitFor(1), std::vector<std::string>{"started"});
    manager.DetachSink();
}

} // namespace

namespace {

// The program's questions about single devices cross the socket to the service process, and a person's
// control command makes the traffic and sees the block.
TEST_F(ServiceProcessTest, TheProgramCountsKicksAndBlocksThroughTheService) {
    namespace devices = pondwick::devices;
    const devices::MacAddress a{0x02, 0, 0, 0, 0, 0x0A};
    const devices::MacAddress b{0x02, 0, 0, 0, 0, 0x0B};
    for (const auto what :
         {devices::Capability::Usage, devices::Capability::Kick, devices::Capability::Block}) {
        EXPECT_TRUE(devices::Supports(what));
        EXPECT_EQ(devices::WhyUnsupported(what), L"");
    }
    ASSERT_EQ(Control("network start").status, 0);
    ASSERT_EQ(Control("join 02:00:00:00:00:0a").status, 0);
    ASSERT_EQ(Control("join 02:00:00:00:00:0b").status, 0);
    ASSERT_EQ(Control("traffic 02:00:00:00:00:0a 1000000 200000").status, 0);

    std::vector<devices::DeviceUsage> usage;
    ASSERT_EQ(devices::QueryUsage(usage), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(usage.size(), 1u);
    EXPECT_EQ(usage[0].mac, a);
    EXPECT_EQ(usage[0].received, 1000000u);
    EXPECT_EQ(usage[0].sent, 200000u);
    EXPECT_EQ(Control("usage").text, "02-00-00-00-00-0A 1000000 200000\n");

    EXPECT_EQ(devices::Kick(a), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(devices::Kick(a), static_cast<DWORD>(ERROR_NOT_FOUND));
    EXPECT_EQ(devices::Block(b), static_cast<DWORD>(ERROR_SUCCESS));
    const Output refused = Control("join 02:00:00:00:00:0b");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.text, "pondwick-sim: refused, error 5\n");
    std::vector<devices::MacAddress> blocked;
    ASSERT_EQ(devices::QueryBlocked(blocked), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(blocked, std::vector<devices::MacAddress>{b});

    // The list outlives the service process.
    ASSERT_EQ(Control("stop").status, 0);
    EXPECT_EQ(Control("blocked").text, "02-00-00-00-00-0B\n");
    EXPECT_EQ(devices::Unblock(b), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(devices::Unblock(b), static_cast<DWORD>(ERROR_NOT_FOUND));
    EXPECT_EQ(Control("blocked").text, "");
}

} // namespace
