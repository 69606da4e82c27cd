// This computer's machine against a service in the test: host names asked of the service first, and a
// caller the service refuses, which is no administrator and whose wireless calls are denied.
#include "FakeService.h"
#include "platform/machine/machine.h"
#include "platform/net/sockets.h"
#include "platform/os/version.h"
#include "platform/security/membership.h"
#include "platform/win/errors.h"
#include "platform/wlansvc/wlanapi.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

using pondwick::machine::CreateLinuxMachine;

// The hotspot's clients as dnsmasq's leases name them.
std::string Leases(const std::string& request) {
    if (request == "RESOLVE 192.168.137.23") {
        return "OK phone-of-ann";
    }
    if (request == "RESOLVE 192.168.137.24") {
        return "OK"; // no name: not an answer
    }
    return "FAIL 1168";
}

TEST(HostNames, TheServiceAnswersItsClientsAndLeavesTheRestToTheResolver) {
    FakeService service(Leases);
    const auto machine = CreateLinuxMachine(service.SocketPath());
    const auto names = machine->CreateHostNames();
    static const struct {
        BYTE address[4];
        bool answered;
        const char* name;
    } kCases[] = {
        {{192, 168, 137, 23}, true, "phone-of-ann"},
        {{192, 168, 137, 24}, false, ""},
        {{192, 168, 137, 99}, false, ""},
        {{10, 0, 0, 1}, false, ""},
    };
    for (const auto& c : kCases) {
        std::string name;
        EXPECT_EQ(names->LookUp(c.address, &name), c.answered) << int(c.address[3]);
        EXPECT_EQ(name, c.name);
    }
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0], "RESOLVE 192.168.137.23");
    EXPECT_EQ(requests[3], "RESOLVE 10.0.0.1");
}

TEST(HostNames, AServiceThatDoesNotRunLeavesEveryAddressToTheResolver) {
    TempFolder folder;
    const auto machine = CreateLinuxMachine((folder.Path() / "none.sock").string());
    const BYTE address[4] = {192, 168, 137, 23};
    std::string name;
    EXPECT_FALSE(machine->CreateHostNames()->LookUp(address, &name));
}

TEST(HostNames, GethostbyaddrTakesTheServicesName) {
    FakeService service(Leases);
    const auto machine = CreateLinuxMachine(service.SocketPath());
    pondwick::net::SetHostNameSource(machine->CreateHostNames());
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    const BYTE address[4] = {192, 168, 137, 23};
    const HOSTENT* host = gethostbyaddr(reinterpret_cast<const char*>(address), 4, AF_INET);
    ASSERT_NE(host, nullptr);
    EXPECT_STREQ(host->h_name, "phone-of-ann");
    WSACleanup();
    pondwick::net::SetHostNameSource(nullptr);
}

// The current machine for one test.
class CurrentMachine {
public:
    explicit CurrentMachine(const std::string& socketPath) : m_machine(CreateLinuxMachine(socketPath)) {
        pondwick::machine::SetMachineForTesting(m_machine.get());
    }
    ~CurrentMachine() { pondwick::machine::SetMachineForTesting(nullptr); }

private:
    std::unique_ptr<pondwick::machine::Machine> m_machine;
};

BOOL IsAdministrator() {
    PSID administrators = nullptr;
    EXPECT_TRUE(AllocateAndInitializeSid(&SECURITY_NT_AUTHORITY_VALUE, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                         DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators));
    BOOL member = -1;
    EXPECT_TRUE(CheckTokenMembership(nullptr, administrators, &member));
    FreeSid(administrators);
    return member;
}

DWORD OpenHandle() {
    DWORD negotiated = 0;
    HANDLE handle = nullptr;
    const DWORD error = WlanOpenHandle(2, nullptr, &negotiated, &handle);
    if (error == ERROR_SUCCESS) {
        WlanCloseHandle(handle, nullptr);
    }
    return error;
}

TEST(Access, TheServicesRefusalIsNoAdministratorAndDeniesTheWirelessCalls) {
    FakeService service([](const std::string&) { return std::string("OK"); }, FakeService::Peers::Refused);
    CurrentMachine current(service.SocketPath());
    EXPECT_EQ(IsAdministrator(), FALSE);
    EXPECT_EQ(OpenHandle(), ERROR_ACCESS_DENIED);
}

TEST(Access, AServiceThatServesUsMakesAnAdministrator) {
    FakeService service([](const std::string&) { return std::string("OK"); });
    CurrentMachine current(service.SocketPath());
    EXPECT_EQ(IsAdministrator(), TRUE);
}

TEST(Access, NoServiceIsNoAdministratorAndTheServiceThatCannotBeStarted) {
    TempFolder folder;
    CurrentMachine current((folder.Path() / "none.sock").string());
    EXPECT_EQ(IsAdministrator(), FALSE);
    EXPECT_EQ(OpenHandle(), ERROR_SERVICE_NOT_ACTIVE);
}

TEST(Version, ThisComputersMachineTakesTheStartFirstPath) {
    TempFolder folder;
    CurrentMachine current((folder.Path() / "none.sock").string());
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwMajorVersion, 10u);
    EXPECT_EQ(info.dwMinorVersion, 0u);
}

} // namespace
