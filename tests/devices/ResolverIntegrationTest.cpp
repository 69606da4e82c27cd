// The real service, the real console tools and the real runner: a client joins the simulated hotspot, our
// arp tool lists it, and a device's resolver finds its IP address and host name.
#include "clients/RunConsoleCommand.h"
#include "clients/WlanDevice.h"
#include "platform/os/codepage.h"
#include "support/TestEnvironment.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

const BYTE kMac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};

// Converts the UTF-8 command line to UTF-16 for RunConsoleCommand and returns what the command
// printed; a command that cannot be run records a non-fatal failure naming it, and the test goes
// on with whatever output came back.
std::string RunTool(const std::string& commandLine) {
    std::string output;
    EXPECT_TRUE(RunConsoleCommand(pondwick::os::Utf8ToUtf16(commandLine).c_str(), &output)) << commandLine;
    return output;
}

// Each simulator step is one run of the control program whose path PONDWICK_SIM_CTL holds, with
// the words passed after a single space.
std::string Control(const std::string& arguments) {
    return RunTool(std::string(PONDWICK_SIM_CTL) + " " + arguments);
}

class ResolverIntegrationTest : public testing::Test {
protected:
    // The resolver's host name lookup needs the sockets library started, so a failed start ends
    // the test here. The event is manual-reset and starts unset, so once the finished line sets
    // it, every later wait on it returns at once.
    void SetUp() override {
        WSADATA data{};
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 0), &data), 0);
        m_hFinished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    void TearDown() override {
        // The capture goes first so that no late debug line can set the event after it is closed;
        // the simulator is stopped last, and this also happens after a test that failed half way.
        m_capture.reset();
        CloseHandle(m_hFinished);
        WSACleanup();
        Control("stop");
    }

    static std::string ToolsFirstOnPath() {
        const char* path = std::getenv("PATH");
        // Puts the tools directory ahead of the inherited PATH so that arp and netsh name the
        // project's tools; with no PATH set, two usual system directories follow instead.
        return std::string(PONDWICK_TOOLS_DIR) + ":" + (path != nullptr ? path : "/usr/bin:/bin");
    }

    pondwick::test::TempSimDirectory m_simDir;
    // As the program does: its own tools come first.
    pondwick::test::ScopedEnv m_path{"PATH", ToolsFirstOnPath()};
    HANDLE m_hFinished = nullptr;
    std::optional<pondwick::test::DebugCapture> m_capture{
        std::in_place, [this](std::string_view text) {
            if (text == "-----\nCWlanDevice::ArpProc finished...\n") {
                SetEvent(m_hFinished);
            }
        }};
};

TEST_F(ResolverIntegrationTest, AJoinedClientIsListedAndResolved) {
    ASSERT_NE(Control("start").find("running"), std::string::npos);
    for (const char* step :
         {"network start", "arp-delay 100", "join 00:1a:2b:3c:4d:5e ip=192.168.137.42 name=phone"}) {
        const std::string said = Control(step);
        // The test treats any output carrying the control program's own prefix as that step
        // failing.
        EXPECT_EQ(said.find("pondwick-sim:"), std::string::npos) << step << ": " << said;
    }

    const std::string table = RunTool("arp -a");
    EXPECT_NE(table.find("Interface: 192.168.137.1 --- 0x11\n"
                         "  Internet Address      Physical Address      Type\n"
                         "  192.168.137.42        00-1a-2b-3c-4d-5e     dynamic\n"),
              std::string::npos)
        << table;

    auto* device = new CWlanDevice(kMac);
    ASSERT_TRUE(device->StartResolver());
    // The resolver first empties the table; the client reappears in it by itself a moment later. The wait is
    // a guard against a hang, not a measure.
    const DWORD waited = WaitForSingleObject(m_hFinished, 60000);
    // On a timeout the resolver is told to stop and is waited for without limit, so it has ended
    // before the checks read the device and before TearDown closes the event.
    if (waited != WAIT_OBJECT_0) {
        device->StopResolver();
        WaitForSingleObject(m_hFinished, INFINITE);
    }
    EXPECT_EQ(waited, WAIT_OBJECT_0) << "the resolver did not finish";
    EXPECT_EQ(device->GetIpAddress(), TEXT("192.168.137.42"));
    EXPECT_EQ(device->GetHostName(), TEXT("phone"));
    device->Release();
}

TEST_F(ResolverIntegrationTest, NetshDrivesTheServiceAndArpFollows) {
    ASSERT_NE(Control("start").find("running"), std::string::npos);
    Control("network start");
    Control("arp-delay 60000");
    Control("join 02:00:00:00:00:07 ip=192.168.137.7 name=tablet");
    EXPECT_NE(RunTool("arp -a").find("192.168.137.7         02-00-00-00-00-07     dynamic"),
              std::string::npos);

    EXPECT_EQ(RunTool("netsh interface ip delete arpcache"), "Ok.\n\n");
    EXPECT_EQ(RunTool("arp -a").find("02-00-00-00-00-07"), std::string::npos) << "the table was emptied";

    EXPECT_EQ(RunTool("netsh wlan set hostednetwork mode=disallow"),
              "The hosted network is now disallowed.\n\n");
    // Disallowing clears the enabled flag and makes the network unavailable, and allowing sets the
    // flag again; the test reads both states back through the control program, not through netsh.
    const std::string status = Control("status");
    EXPECT_NE(status.find("enabled=0"), std::string::npos) << status;
    EXPECT_NE(status.find("state=unavailable"), std::string::npos) << status;
    EXPECT_EQ(RunTool("netsh wlan set hostednetwork mode=allow"), "The hosted network is now allowed.\n\n");
    EXPECT_NE(Control("status").find("enabled=1"), std::string::npos);

    Control("stop");
    // With the simulator stopped, both tools still launch and report that the service is not
    // running.
    const std::string alone = RunTool("netsh interface ip delete arpcache");
    EXPECT_NE(alone.find("not running"), std::string::npos) << alone;
    EXPECT_NE(RunTool("arp -a").find("not running"), std::string::npos);
}

} // namespace
