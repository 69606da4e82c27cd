// This computer's machine against a service in the test: host names asked of the service first, and a
// caller the service refuses, which is no administrator and whose wireless calls are denied.
#include "FakeService.h"
#include "platform/machine/machine.h"
#include "platform/net/sockets.h"
#include "platform/os/debug.h"
#include "platform/os/version.h"
#include "platform/security/membership.h"
#include "platform/win/errors.h"
#include "platform/wlansvc/protocol/Endpoint.h"
#include "platform/wlansvc/wlanapi.h"

#include <algorithm>
#include <cstring>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using pondwick::machine::CreateLinuxMachine;

// The hotspot's clients as dnsmasq's leases name them.
std::string Leases(const std::string& request) {
    // Names one hotspot address. For a second address it returns a bare OK, and it returns a FAIL
    // reply to every other request.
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

// A socket path with nothing listening makes LookUp return false, the same result as an unanswered
// address.
TEST(HostNames, AServiceThatDoesNotRunLeavesEveryAddressToTheResolver) {
    TempFolder folder;
    const auto machine = CreateLinuxMachine((folder.Path() / "none.sock").string());
    const BYTE address[4] = {192, 168, 137, 23};
    std::string name;
    EXPECT_FALSE(machine->CreateHostNames()->LookUp(address, &name));
}

// With the machine's host names installed as the source, gethostbyaddr returns the service's name.
// The source is reset to null at the end, since the service stops with this test.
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
    // Makes its machine the current one for as long as the object lives. The destructor body runs
    // before m_machine is destroyed, so the current machine is cleared before it is freed.
    explicit CurrentMachine(const std::string& socketPath) : m_machine(CreateLinuxMachine(socketPath)) {
        pondwick::machine::SetMachineForTesting(m_machine.get());
    }
    ~CurrentMachine() { pondwick::machine::SetMachineForTesting(nullptr); }

private:
    std::unique_ptr<pondwick::machine::Machine> m_machine;
};

// Checks the current token (null) for membership in the builtin Administrators group. member
// starts at -1, so a call that does not set it reads as neither TRUE nor FALSE.
BOOL IsAdministrator() {
    PSID administrators = nullptr;
    EXPECT_TRUE(AllocateAndInitializeSid(&SECURITY_NT_AUTHORITY_VALUE, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                         DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators));
    BOOL member = -1;
    EXPECT_TRUE(CheckTokenMembership(nullptr, administrators, &member));
    FreeSid(administrators);
    return member;
}

// Returns only the error code, closing the handle when the open succeeded.
DWORD OpenHandle() {
    DWORD negotiated = 0;
    HANDLE handle = nullptr;
    const DWORD error = WlanOpenHandle(2, nullptr, &negotiated, &handle);
    if (error == ERROR_SUCCESS) {
        WlanCloseHandle(handle, nullptr);
    }
    return error;
}

// A service that refuses this peer means no administrator, and WlanOpenHandle reports
// ERROR_ACCESS_DENIED rather than a service that is not running.
TEST(Access, TheServicesRefusalIsNoAdministratorAndDeniesTheWirelessCalls) {
    FakeService service([](const std::string&) { return std::string("OK"); }, FakeService::Peers::Refused);
    CurrentMachine current(service.SocketPath());
    EXPECT_EQ(IsAdministrator(), FALSE);
    EXPECT_EQ(OpenHandle(), ERROR_ACCESS_DENIED);
}

// A socket kept for the service's group (mode 0660) turns a user outside the group away before the service
// is asked: that is the service refusing us, not a service that does not run.
TEST(Access, ASocketThatRefusesOurUserIsARefusalNotAnAbsentService) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "becoming another user needs root";
    }
    TempFolder folder;
    // The folder must be searchable by the other user, so that only the socket's own mode turns it
    // away.
    ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
    const std::string path = (folder.Path() / "hostd.sock").string();
    const int listener = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies the terminating null too, so sun_path ends where path does.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    // Set after bind, so the socket file created by root gets mode 0660 and connecting needs
    // root's user or group.
    ASSERT_EQ(chmod(path.c_str(), 0660), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Supplementary groups, then the group, then the user are dropped. setuid comes last
        // because after it the group could no longer be changed. Exit code 2 reports that this
        // step failed.
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(2);
        }
        const DWORD error = pondwick::wlansvc::protocol::PingService(path, 1000);
        // 0 means a refusal was seen. 3 means the refused connect was taken for a service that is
        // not running. 4 means any other result.
        _exit(error == ERROR_ACCESS_DENIED ? 0 : error == ERROR_SERVICE_NOT_ACTIVE ? 3 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(listener);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "2: could not become another user, 3: taken for a service not running";
}

TEST(Access, AServiceThatServesUsMakesAnAdministrator) {
    FakeService service([](const std::string&) { return std::string("OK"); });
    CurrentMachine current(service.SocketPath());
    EXPECT_EQ(IsAdministrator(), TRUE);
}

// With no socket at all there is no administrator, and the ERROR_SERVICE_NOT_ACTIVE from
// WlanOpenHandle separates this case from a refusal.
TEST(Access, NoServiceIsNoAdministratorAndTheServiceThatCannotBeStarted) {
    TempFolder folder;
    CurrentMachine current((folder.Path() / "none.sock").string());
    EXPECT_EQ(IsAdministrator(), FALSE);
    EXPECT_EQ(OpenHandle(), ERROR_SERVICE_NOT_ACTIVE);
}

// The window has no control for the hotspot's interface, so its log names the one the service chose, once,
// when the window first finds that the service serves it.
TEST(HotspotInterface, TheLogNamesTheServicesInterfaceOnce) {
    // IsAdministrator is called twice per case, yet STATUS must be sent once and at most one debug
    // line may appear. A reply that is a FAIL, lacks the leading OK, or gives no interface= value
    // produces no line; interface=- still produces one.
    static const struct {
        const char* status; // the service's STATUS reply
        const char* said;   // a part of the one debug line expected; null for none
    } kCases[] = {
        {"OK\nstate=idle\ninterface=wlan1\ndriver=nl80211\n",
         "runs the hotspot on wlan1; interface= in its config"},
        {"OK\nstate=unavailable\ninterface=-\n", "has found no wireless interface"},
        {"OK\nstate=idle\nradio=on\n", nullptr}, // a service that chooses no interface
        {"OK\ninterface=\n", nullptr},
        {"FAIL 5", nullptr},
        {"interface=wlan1\n", nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.status);
        std::vector<std::string> said;
        // The capture covers the two IsAdministrator calls and is ended with an empty function
        // before the checks.
        pondwick::os::SetDebugOutputCapture([&said](std::string_view text) { said.emplace_back(text); });
        FakeService service([&c](const std::string& request) {
            return request == "STATUS" ? std::string(c.status) : std::string("OK");
        });
        const auto machine = CreateLinuxMachine(service.SocketPath());
        EXPECT_TRUE(machine->IsAdministrator());
        EXPECT_TRUE(machine->IsAdministrator());
        pondwick::os::SetDebugOutputCapture({});
        const auto requests = service.Requests();
        EXPECT_EQ(std::count(requests.begin(), requests.end(), "STATUS"), 1);
        if (c.said == nullptr) {
            EXPECT_TRUE(said.empty()) << said.front();
        } else {
            ASSERT_EQ(said.size(), 1u);
            EXPECT_NE(said.front().find(c.said), std::string::npos) << said.front();
        }
    }
}

// Even with no service running, GetVersionExW on this machine reports 10.0.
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
