// Who may use the simulated service, what it keeps private, and what it does with requests that are not
// requests: real service processes in private folders of the tests' own.
#include "RealService.h"
#include "SimMachine.h"
#include "sim/common/SimPaths.h"
#include "sim/wlan/SimClient.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace pondwick::test {
namespace {

constexpr uid_t kNobody = 65534;

// Each test starts the service and sets a known key. TearDown shuts the service down, so a test
// may stop or restart it along the way.
class AccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(sim::EnsureServiceRunning(why)) << why;
        ASSERT_EQ(ServiceRequest("SET_KEY 1 1 " + m_keyHex), "OK");
    }
    void TearDown() override { ShutDownService(); }

    // Names a file inside the test's folder, such as the service's socket or state file.
    std::string Path(const char* name) const { return m_dir.Path() + "/" + name; }

    TempSimDirectory m_dir;
    // "orchard-key-42" and its terminating zero.
    const std::string m_keyHex = "6f7263686172642d6b65792d343200";
};

// The struct is zeroed and at most sizeof sun_path minus 1 bytes are copied, so its last byte
// stays a terminator.
sockaddr_un SocketAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), std::min(path.size() + 1, sizeof address.sun_path - 1));
    return address;
}

// What a process of another user got from the service.
enum ForeignOutcome : int {
    // Each value is a distinct exit status of the child, which the parent reads back through
    // WEXITSTATUS.
    kCannotConnect = 10,
    kConnectionClosed = 11,
    kGotReply = 12,
    kNoAnswer = 13,
    kCannotChangeUser = 14,
};

// Runs in a child that has become another user; only async-signal-safe calls until it exits.
[[noreturn]] void TryAsForeignUser(const sockaddr_un& address) {
    // The order is groups, then gid, then uid, because once setuid drops root the process can no
    // longer change its groups or gid.
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
        _exit(kCannotChangeUser);
    }
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        _exit(kCannotConnect);
    }
    static const char kRequest[] = "SHUTDOWN";
    // SHUTDOWN is the request a foreign user must not be able to carry out; the parent later
    // checks that the service still answers.
    send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL);
    pollfd entry{fd, POLLIN, 0};
    // Waits up to 20 seconds for a reply or a close; silence gives kNoAnswer.
    if (poll(&entry, 1, 20000) <= 0) {
        _exit(kNoAnswer);
    }
    char reply[64];
    // A positive count is a reply; zero (the service closed the connection) or an error counts as
    // kConnectionClosed.
    _exit(recv(fd, reply, sizeof reply, 0) > 0 ? kGotReply : kConnectionClosed);
}

struct ForeignCase {
    const char* what;
    mode_t folderMode;
    mode_t socketMode;
    int expected;
};

// The private folder keeps other users away; should it be opened, the service itself still refuses them.
TEST_F(AccessTest, AProcessOfAnotherUserCannotDriveTheService) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "becoming another user needs root";
    }
    // With the folder at 0700 the foreign user cannot reach the socket. With folder 0711 and
    // socket 0666 it can connect, and the service must close the connection itself.
    static const ForeignCase kCases[] = {
        {"private folder", 0700, 0600, kCannotConnect},
        {"folder and socket opened to everyone", 0711, 0666, kConnectionClosed},
    };
    const std::string before = ServiceSnapshot();
    for (const ForeignCase& c : kCases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(chmod(m_dir.Path().c_str(), c.folderMode), 0);
        ASSERT_EQ(chmod(Path("wlansvc.sock").c_str(), c.socketMode), 0);
        const sockaddr_un address = SocketAddress(Path("wlansvc.sock"));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Never returns: the child ends through _exit.
            TryAsForeignUser(address);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The modes are restored before the checks, so a failing assertion still leaves the folder
        // private for the next case and test.
        ASSERT_EQ(chmod(m_dir.Path().c_str(), 0700), 0);
        ASSERT_EQ(chmod(Path("wlansvc.sock").c_str(), 0600), 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.expected);
        EXPECT_EQ(ServiceRequest("PING"), "PONG");
        // An unchanged snapshot shows that the foreign SHUTDOWN changed nothing.
        EXPECT_EQ(ServiceSnapshot(), before);
    }
}

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    // lstat describes a link itself. A path that cannot be read reports 07777, which fails every
    // mode check that uses it.
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 07777;
}

// Lists the folder's entries without . and ..; a folder that cannot be opened gives an empty list.
std::vector<std::string> FolderEntries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* entry = readdir(d)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                names.emplace_back(entry->d_name);
            }
        }
        closedir(d);
    }
    return names;
}

// Restores the process's file-creation mask when the test ends.
class ScopedUmask {
public:
    // umask returns the mask it replaces, which is kept for the destructor.
    explicit ScopedUmask(mode_t mask) : m_previous(umask(mask)) {}
    ~ScopedUmask() { umask(m_previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_previous;
};

// Even a service started under a mask that would open every file keeps what it writes private, and a state
// file someone widened is private again after the next change.
TEST_F(AccessTest, TheFolderAndTheStateFileStayPrivateAcrossWritesAndRestarts) {
    // Mask 0 is in force while the steps below restart the service, so nothing but the modes the
    // service sets itself can keep its files private.
    ScopedUmask openMask(0);
    static const struct {
        const char* what;
        bool restartFirst;
        const char* request; // a change the service writes to its state file
    } kSteps[] = {
        {"restart under an open mask", true, "SET_KEY 1 1 6e65772d6b65792d30303100"},
        {"name", false, "INIT_SETTINGS"},
        {"disallow", false, "ENABLE 0"},
        {"allow", false, "ENABLE 1"},
        {"restart", true, "SET_KEY 1 1 6e65772d6b65792d30303200"},
        {"reset", false, "RESET"},
    };
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.what);
        if (step.restartFirst) {
            ShutDownService();
            std::string why;
            ASSERT_TRUE(sim::EnsureServiceRunning(why)) << why;
        }
        // The state file is widened before each change, and the change must narrow it back to
        // 0600.
        ASSERT_EQ(chmod(Path("wlansvc.state").c_str(), 0644), 0);
        ASSERT_EQ(ServiceRequest(step.request), "OK");
        EXPECT_EQ(ModeOf(m_dir.Path()), 0700u);
        EXPECT_EQ(ModeOf(Path("wlansvc.state")), 0600u);
        // Every entry in the folder, whatever its name, must have no group or other permission
        // bits.
        for (const std::string& name : FolderEntries(m_dir.Path())) {
            EXPECT_EQ(ModeOf(Path(name.c_str())) & 077, 0u) << name << " is open to others";
        }
    }
}

// Reads the whole file in binary, which keeps the NUL separators of /proc files; a file that
// cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
            text.append(buffer, n);
        }
        std::fclose(file);
    }
    return text;
}

TEST_F(AccessTest, TheKeyStaysOutOfTheServicesCommandLineAndItsDescription) {
    const pid_t pid = ServicePid();
    ASSERT_GT(pid, 0);
    const std::string key = "orchard-key-42";
    for (const std::string& seen :
         {ReadFile("/proc/" + std::to_string(pid) + "/cmdline"),
          ReadFile("/proc/" + std::to_string(pid) + "/environ"), ServiceRequest("STATUS")}) {
        EXPECT_EQ(seen.find(key), std::string::npos) << seen;
        // Also looks for the first 20 hex digits, which are the first 10 bytes of the key in hex
        // form.
        EXPECT_EQ(seen.find(m_keyHex.substr(0, 20)), std::string::npos) << seen;
    }
}

// A request the protocol does not have gets an error reply and changes nothing.
TEST_F(AccessTest, MalformedAndOversizedRequestsAreRefusedAndChangeNothing) {
    using namespace std::string_literals;
    static const struct {
        const char* what;
        // Entries built with the s suffix keep their embedded NUL bytes, which a plain string
        // literal would cut off.
        std::string request;
    } kCases[] = {
        {"empty message", ""},
        {"blank line", "\n"},
        {"unknown verb", "BOGUS"},
        {"verb in lower case", "reset"},
        {"extra argument", "RESET now"},
        {"extra argument to a connection verb", "SHUTDOWN now"},
        {"missing argument", "SET_KEY 1 1"},
        {"key not hexadecimal", "SET_KEY 1 1 zz"},
        {"key of odd length", "SET_KEY 1 1 616"},
        {"flag out of range", "SET_KEY 2 1 6162636465666768696a00"},
        {"settings record too long", "SET_PROPERTY 0 " + std::string(82, '1')},
        {"number without digits", "QUERY_PROPERTY 0x"},
        {"number too large", "ARP_DELAY 99999999999999999999"},
        {"negative number", "ARP_DELAY -1"},
        {"fault with code 0", "FAULT WlanOpenHandle 0"},
        {"fault with a bad mode", "FAULT WlanOpenHandle 5 sometimes"},
        {"call name with a line break", "FAULT WlanOpenHandle\nfault=WlanHostedNetworkStartUsing 5"},
        {"call name too long", "FAULT " + std::string(1000, 'W') + " 5"},
        {"bad boolean", "ENABLE maybe"},
        {"raw data not hexadecimal", "RAW 1 2 zz"},
        {"embedded NUL after a verb", "RESET\0"s},
        {"embedded NUL between requests", "PING\0RESET"s},
        {"embedded NUL inside a key", "SET_KEY 1 1 6162636465666768\0"s + "696a00"},
        {"second request on the same line", "ENABLE 0\nRESET"},
        {"request over the size limit", "FAULT WlanOpenHandle 5 always" + std::string(70000, ' ')},
        {"key over the size limit", "SET_KEY 1 1 " + std::string(70000, '6')},
    };
    const std::string before = ServiceSnapshot();
    ASSERT_NE(before.find("state=idle"), std::string::npos) << before;
    // One client serves every case and is reconnected whenever the previous case left it
    // disconnected.
    sim::SimClient client;
    ASSERT_EQ(client.Connect(sim::ServiceSocketPath()), 0);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        std::string reply;
        if (!client.IsConnected()) {
            ASSERT_EQ(client.Connect(sim::ServiceSocketPath()), 0);
        }
        EXPECT_EQ(client.Request(c.request, reply), 0);
        // Every malformed request, whatever its kind, gets this same reply.
        EXPECT_EQ(reply, "FAIL 87");
        EXPECT_EQ(ServiceSnapshot(), before);
    }
}

// Failures are armed per call name: a client that invents names cannot make the service grow without bound.
TEST_F(AccessTest, InventedCallNamesCannotGrowTheServiceWithoutBound) {
    const std::string before = ServiceSnapshot();
    std::string refusal;
    // Stops at the first reply other than OK; if all 1000 names are accepted, refusal stays empty
    // and the check below fails.
    for (int i = 0; i < 1000 && refusal.empty(); ++i) {
        const std::string reply = ServiceRequest("FAULT Invented" + std::to_string(i) + " 5 always");
        if (reply != "OK") {
            refusal = reply;
        }
    }
    EXPECT_EQ(refusal, "FAIL 1816") << "every invented name was kept";
    // Clearing the armed faults must bring the service back to its earlier state.
    EXPECT_EQ(ServiceRequest("CLEAR_FAULT"), "OK");
    EXPECT_EQ(ServiceSnapshot(), before);
}

// A client that sends without ever reading its replies loses its connection; everyone else is served.
TEST_F(AccessTest, AFloodingClientIsDroppedWhileOthersAreServed) {
    const std::string before = ServiceSnapshot();
    const std::string path = sim::ServiceSocketPath();
    const sockaddr_un address = SocketAddress(path);
    // Non-blocking, so a full socket buffer makes send fail with EAGAIN instead of blocking the
    // test.
    const int flood = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(flood, 0);
    ASSERT_EQ(connect(flood, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const std::string message = "STATUS" + std::string(60000, ' ');
    bool dropped = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!dropped && std::chrono::steady_clock::now() < deadline) {
        if (send(flood, message.data(), message.size(), MSG_NOSIGNAL) >= 0) {
            continue;
        }
        if (errno == EAGAIN) {
            // The service reads at its own pace; wait for room, and meanwhile another client is served.
            EXPECT_EQ(ServiceRequest("PING"), "PONG");
            pollfd entry{flood, POLLOUT, 0};
            poll(&entry, 1, 100);
            continue;
        }
        // Any error other than EAGAIN, such as the service closing its end, counts as the drop;
        // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE.
        dropped = true;
    }
    close(flood);
    EXPECT_TRUE(dropped) << "the flooding client was never dropped";
    EXPECT_EQ(ServiceRequest("PING"), "PONG");
    EXPECT_EQ(ServiceSnapshot(), before);
}

} // namespace
} // namespace pondwick::test
