/*
 * Tests the sharing command-line tool, mostly in process through sim::RunSharingCommand with its
 * output and errors captured in strings, and once as separate processes. In these tables a refused
 * change to the machine exits with 1 and bad usage exits with 2. The rows of a table run in order
 * against one machine, so each row sees the changes of the rows before it. The last test starts
 * the built program several times at once and checks that the lock on the state file keeps every
 * change.
 */
#include "sim/sharing/SharingCommand.h"

#include "SimMachine.h"
#include "sim/common/SimPaths.h"

#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

#include <gtest/gtest.h>

extern char** environ;

namespace pondwick::test {
namespace {

using sharing::SharingSide;

// The exit status of one command run together with its captured standard output and error.
struct Result {
    int status;
    std::string out;
    std::string err;
};

// Runs the command in this process, so it uses the same simulated folder as the test.
Result RunCommand(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = sim::RunSharingCommand(args, out, err);
    return {status, out.str(), err.str()};
}

// A row whose inOutput is empty checks only the status, since find of an empty string always
// matches. The rows build on each other: Connection 1 becomes Uplink, Dial-up is added, and a GUID
// string equal to Connection 2's counts as an existing connection. Uplink shares as public, so
// Connection 2 cannot, but it can share as private by its GUID. The two faults accepted are the
// per-connection GetProperties fault and second-pass -1; the last list shows the first one bound
// to Uplink's GUID.
TEST(SharingCommand, ChangesTheMachineOrSaysWhyNot) {
    TempSimDirectory dir;
    WriteMachine({Conn(1), Conn(2)});
    static const struct {
        std::vector<std::string> args;
        int status;
        const char* inOutput; // in standard output or error
    } kSteps[] = {
        {{}, 2, "usage"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"list", "extra"}, 2, "no arguments"},
        {{"rename", "Connection 1", "Uplink"}, 0, ""},
        {{"rename", "Uplink", "Connection 2"}, 1, "already exists"},
        {{"rename", "Nobody", "X"}, 1, "no connection"},
        {{"add", "Dial-up", "--media", "phone", "--status", "disconnected"}, 0, "{"},
        {{"add", "Dial-up"}, 1, "already exists"},
        {{"add", "Cable", "--media", "wifi"}, 2, "unknown media"},
        {{"add", "Cable", "--guid", "{0C0FFEE2-1111-2222-3344-000000000002}"}, 1, "already exists"},
        {{"share", "Uplink", "public"}, 0, ""},
        {{"share", "Connection 2", "public"}, 1, "already shares as public"},
        {{"share", "Connection 2", "sideways"}, 2, "public, private or off"},
        {{"share", "{0C0FFEE2-1111-2222-3344-000000000002}", "private"}, 0, ""},
        {{"disconnect", "Uplink"}, 0, ""},
        {{"fail", "GetProperties@Uplink", "0x80004005", "always"}, 0, ""},
        {{"fail", "Frobnicate", "1"}, 2, "unknown call"},
        {{"fail", "Next"}, 2, "needs a number"},
        {{"fail", "Next", "5", "twice"}, 2, "once or always"},
        {{"fail", "second-pass", "+5000"}, 2, "at most"},
        {{"fail", "second-pass", "-1"}, 0, ""},
        {{"fail", "not-installed@Uplink"}, 2, "no single connection"},
        {{"list"}, 0, "GetProperties@{0C0FFEE1-1111-2222-3344-000000000001} 0x80004005 always"},
    };
    for (const auto& s : kSteps) {
        const Result r = RunCommand(s.args);
        EXPECT_EQ(r.status, s.status) << testing::PrintToString(s.args) << r.err;
        EXPECT_NE((r.out + r.err).find(s.inOutput), std::string::npos) << testing::PrintToString(s.args);
    }

    // Two connections plus Dial-up make three; the two faults are the ones the rows above
    // accepted.
    const sim::SharingState state = ReadMachine();
    ASSERT_EQ(state.connections.size(), 3u);
    EXPECT_EQ(state.connections[0].name, "Uplink");
    EXPECT_EQ(state.connections[0].status, NCS_DISCONNECTED);
    EXPECT_EQ(state.connections[0].sharing, SharingSide::Public);
    EXPECT_EQ(state.connections[1].sharing, SharingSide::Private);
    EXPECT_EQ(state.connections[2].media, NCM_PHONE);
    EXPECT_EQ(state.faults.size(), 2u);

    // Removing a connection takes its faults with it; clear takes the rest; reset brings the fresh machine.
    EXPECT_EQ(RunCommand({"remove", "Uplink"}).status, 0);
    EXPECT_EQ(ReadMachine().faults.size(), 1u);
    EXPECT_EQ(RunCommand({"clear"}).status, 0);
    EXPECT_TRUE(ReadMachine().faults.empty());
    EXPECT_EQ(RunCommand({"reset"}).status, 0);
    // A reset writes the fresh machine, whose last connection is the hosted adapter.
    EXPECT_EQ(ReadMachine().connections.back().guid, sim::kHostedAdapterGuid);
}

// The list is a header followed by one fixed-width row per connection, in machine order, giving
// the GUID in braces and the media, status and sharing side as lower-case words.
TEST(SharingCommand, ListShowsEachConnectionsSharing) {
    TempSimDirectory dir;
    WriteMachine({Conn(1, NCM_LAN, NCS_CONNECTED, SharingSide::Public),
                  Conn(2, NCM_PPPOE, NCS_MEDIA_DISCONNECTED, SharingSide::Off)});
    const Result r = RunCommand({"list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "GUID                                   MEDIA    STATUS               SHARING  NAME\n"
              "{0C0FFEE1-1111-2222-3344-000000000001} lan      connected            public   Connection 1\n"
              "{0C0FFEE2-1111-2222-3344-000000000002} pppoe    media-disconnected   off      Connection 2\n");
}

TEST(SharingCommand, ADamagedStateIsReportedUntilReset) {
    TempSimDirectory dir;
    // Writes the state file directly, skipping the store, so the command meets a file it cannot
    // read.
    FILE* file = std::fopen((dir.Path() + "/sharing.state").c_str(), "w");
    std::fputs("garbage\n", file);
    std::fclose(file);
    const Result r = RunCommand({"list"});
    // The damaged file is reported as an error for every command until reset replaces it.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("damaged"), std::string::npos);
    EXPECT_EQ(RunCommand({"reset"}).status, 0);
    EXPECT_EQ(RunCommand({"list"}).status, 0);
}

// The argv pointers point into copies and program, which live until posix_spawn returns. Standard
// output goes to /dev/null, and the child gets this process's environment unchanged.
pid_t Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = PONDWICK_SIM_SHARING;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    // Tries again until waitpid reports on the child, for example after a signal interrupts the
    // wait.
    while (waitpid(pid, &status, 0) < 0) {
    }
    // A child that did not exit normally gives -1, which never matches the expected 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Several processes change the machine at once; the lock keeps every change.
TEST(SharingCommand, ConcurrentProcessesLoseNoChange) {
    TempSimDirectory dir;
    // Starts with no connections, so the final counts equal the number of commands that ran.
    WriteMachine({});
    constexpr int kProcesses = 6;
    std::vector<pid_t> children;
    for (int i = 0; i < kProcesses; ++i) {
        // Twelve processes run at once, six adding a connection and six arming a fault; a change
        // lost to a process overwriting another's would leave fewer than six of either.
        children.push_back(Spawn({"add", "Link " + std::to_string(i)}));
        children.push_back(Spawn({"fail", "Next", std::to_string(100 + i), "always"}));
    }
    for (const pid_t child : children) {
        EXPECT_EQ(Wait(child), 0);
    }
    const sim::SharingState state = ReadMachine();
    EXPECT_EQ(state.connections.size(), static_cast<std::size_t>(kProcesses));
    EXPECT_EQ(state.faults.size(), static_cast<std::size_t>(kProcesses));
}

} // namespace
} // namespace pondwick::test
