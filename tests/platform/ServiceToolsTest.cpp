// The console tools on this computer's machine: they speak to whichever service the machine names, never
// start that one, and print the hotspot interface's entries under the address the service reports.
#include "FakeService.h"
#include "platform/machine/machine.h"
#include "tools/common/ArpTool.h"
#include "tools/common/NetshTool.h"

#include <gtest/gtest.h>

namespace {

using pondwick::tools::ConnectToService;
using pondwick::tools::ServiceStart;

// Each test calls Use before it connects, so the tools find the service through a machine built on
// that socket path. The destructor clears the override before m_machine itself is destroyed, so no
// later test sees this machine.
class ToolsOnThisComputer : public testing::Test {
protected:
    void Use(const std::string& socketPath) {
        m_machine = pondwick::machine::CreateLinuxMachine(socketPath);
        pondwick::machine::SetMachineForTesting(m_machine.get());
    }
    ~ToolsOnThisComputer() override { pondwick::machine::SetMachineForTesting(nullptr); }

    std::unique_ptr<pondwick::machine::Machine> m_machine;
};

// The fake service's answers: ARP gives OK, the hotspot interface's address and one entry; the
// flush and both enable requests give OK; any other request gets FAIL 50.
std::string Hostd(const std::string& request) {
    if (request == "ARP") {
        return "OK\ninterface=10.42.0.1\n10.42.0.23 0a-1b-2c-3d-4e-5f dynamic";
    }
    return request == "ARP_FLUSH" || request == "ENABLE 1" || request == "ENABLE 0" ? "OK" : "FAIL 50";
}

TEST_F(ToolsOnThisComputer, ArpPrintsTheHotspotInterfaceOnceUnderItsAddress) {
    FakeService service(Hostd);
    Use(service.SocketPath());
    std::string error;
    // Never is enough because the fake is already listening at the socket.
    const auto control = ConnectToService(ServiceStart::Never, error);
    ASSERT_NE(control, nullptr) << error;
    // The kernel's table holds the hotspot's entries too: they are the service's, printed once.
    const char procArp[] = "IP address       HW type     Flags       HW address            Mask     Device\n"
                           "10.42.0.23       0x1         0x2         0a:1b:2c:3d:4e:5f     *        wlp2s0\n"
                           "172.17.0.1       0x1         0x2         02:42:ac:11:00:01     *        eth0\n";
    // Each device's third field is what follows "---" in its header, in hex: eth0's 2 must show as
    // 0x2.
    const std::vector<pondwick::tools::DeviceInfo> devices{{"wlp2s0", "10.42.0.1", 3},
                                                           {"eth0", "172.17.0.2", 2}};
    std::string out, err;
    ASSERT_EQ(pondwick::tools::RunArp({"-a"}, control.get(), "", procArp, devices, out, err), 0);
    EXPECT_EQ(err, "");
    // Offset 1 means the hotspot section comes first, after one leading character.
    EXPECT_EQ(out.find("Interface: 10.42.0.1 --- 0x"), 1u) << out;
    EXPECT_NE(out.find("10.42.0.23"), std::string::npos);
    EXPECT_EQ(out.find("10.42.0.23"), out.rfind("10.42.0.23")) << out;
    EXPECT_NE(out.find("Interface: 172.17.0.2 --- 0x2"), std::string::npos) << out;
}

TEST_F(ToolsOnThisComputer, NetshSendsFlushAndEnable) {
    FakeService service(Hostd);
    Use(service.SocketPath());
    // RunNetsh gets a connector instead of a connection, so it connects when it needs to.
    const auto connect = [](std::string& error) {
        return ConnectToService(ServiceStart::StartWhenStopped, error);
    };
    static const struct {
        std::vector<std::string> arguments;
        const char* request;
    } kCases[] = {
        {{"interface", "ip", "delete", "arpcache"}, "ARP_FLUSH"},
        {{"wlan", "set", "hostednetwork", "mode=allow"}, "ENABLE 1"},
        {{"wlan", "set", "hostednetwork", "mode=disallow"}, "ENABLE 0"},
    };
    for (const auto& c : kCases) {
        std::string out, err;
        EXPECT_EQ(pondwick::tools::RunNetsh(c.arguments, connect, out, err), 0) << err;
        // The service's latest request must be the one this command maps to.
        EXPECT_EQ(service.Requests().back(), c.request);
    }
}

TEST_F(ToolsOnThisComputer, ARefusedUserAndAMissingServiceAreSaidPlainly) {
    {
        FakeService service(Hostd, FakeService::Peers::Refused);
        Use(service.SocketPath());
        std::string error;
        // With StartWhenStopped the refusal already comes out of ConnectToService, while Never
        // returns a connection and the refusal arrives with the first request below.
        EXPECT_EQ(ConnectToService(ServiceStart::StartWhenStopped, error), nullptr);
        EXPECT_NE(error.find("members of its group"), std::string::npos) << error;
        const auto control = ConnectToService(ServiceStart::Never, error);
        ASSERT_NE(control, nullptr); // the refusal comes with the first request
        EXPECT_FALSE(control->FlushArpTable(error));
        EXPECT_NE(error.find("members of its group"), std::string::npos) << error;
    }
    TempFolder folder;
    // A socket path in an empty folder, so no service listens there.
    Use((folder.Path() / "none.sock").string());
    std::string error;
    EXPECT_EQ(ConnectToService(ServiceStart::StartWhenStopped, error), nullptr);
    EXPECT_NE(error.find("not running"), std::string::npos) << error;
}

} // namespace
