// The controller and the control command in separate processes, meeting only in the shared state file.
#include "IcsTestFixture.h"
#include "sim/common/SimPaths.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pondwick::test {
namespace {

struct ToolResult {
    int status = -1;
    std::string out;
};

// Runs the control command as a child process and collects what it prints. Blocks until it ends.
ToolResult RunTool(std::vector<std::string> args) {
    ToolResult result;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return result;
    }
    std::string program = PONDWICK_SIM_SHARING;
    std::vector<char*> argv{program.data()};
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Our copy of the writing end must go, or the read below never sees the end of the output.
    close(pipeFds[1]);
    if (spawned == 0) {
        char buffer[1024];
        ssize_t n = 0;
        while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
            if (n > 0) {
                result.out.append(buffer, static_cast<std::size_t>(n));
            }
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    close(pipeFds[0]);
    return result;
}

// The line of `list` output that names the connection.
std::string ListLine(const std::string& listing, const std::string& name) {
    std::size_t start = 0;
    while (start < listing.size()) {
        const std::size_t end = listing.find('\n', start);
        const std::string line = listing.substr(start, end - start);
        if (line.size() >= name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0) {
            return line;
        }
        start = end == std::string::npos ? listing.size() : end + 1;
    }
    return {};
}

TEST_F(IcsTest, TheControlCommandAndTheControllerShareOneMachine) {
    const std::string uplink = "{5EED0001-0000-4000-8000-000000000001}";
    ASSERT_EQ(RunTool({"reset"}).status, 0);
    ASSERT_EQ(RunTool({"add", "Uplink", "--guid", uplink}).status, 0);
    ASSERT_EQ(RunTool({"fail", "GetProperties@Uplink", "0x80070005"}).status, 0);

    // A fault armed by another process reaches this one, once: that connection alone is left out.
    ASSERT_EQ(CIcsController::Create(m_pController), S_OK);
    ASSERT_EQ(m_pController->GetConnectionCount(), 7);
    std::vector<HRESULT> readFailures;
    for (LONG i = 0; i < m_pController->GetConnectionCount(); ++i) {
        CIcsConnectionInfo* info = m_pController->CreateConnectionInfo(i);
        ASSERT_NE(info, nullptr);
        if (FAILED(info->m_hrRead)) {
            readFailures.push_back(info->m_hrRead);
        }
        info->Release();
    }
    EXPECT_EQ(readFailures, std::vector<HRESULT>{E_ACCESSDENIED});
    ASSERT_EQ(m_pController->Refresh(), S_OK);
    EXPECT_EQ(m_pController->GetConnectionCount(), 7);

    const GUID uplinkGuid = *GuidFromString(uplink);
    ASSERT_EQ(m_pController->ShareConnection(uplinkGuid, sim::kHostedAdapterGuid), S_OK);
    const ToolResult listed = RunTool({"list"});
    ASSERT_EQ(listed.status, 0);
    EXPECT_NE(ListLine(listed.out, "Uplink").find(" public "), std::string::npos) << listed.out;
    EXPECT_NE(ListLine(listed.out, "Local Area Connection* 2").find(" private "), std::string::npos)
        << listed.out;
    EXPECT_NE(ListLine(listed.out, "Ethernet").find(" off "), std::string::npos) << listed.out;

    // Another process changes the sharing; a controller made afterwards (the program after a restart) sees
    // it.
    CIcsController::Destroy(m_pController);
    ASSERT_EQ(RunTool({"share", "Uplink", "off"}).status, 0);
    ASSERT_EQ(RunTool({"disconnect", "Ethernet"}).status, 0);
    ASSERT_EQ(CIcsController::Create(m_pController), S_OK);
    const std::vector<InfoSnapshot> infos = Infos();
    ASSERT_EQ(infos.size(), 7u);
    EXPECT_FALSE(infos[0].shareable) << "Ethernet was disconnected";
    EXPECT_TRUE(infos[5].enabled && infos[5].isPrivate);
    EXPECT_FALSE(infos[6].enabled);
    m_pController->DisableAllSharing();
    EXPECT_EQ(ListLine(RunTool({"list"}).out, "Local Area Connection* 2").find(" private "),
              std::string::npos);
}

} // namespace
} // namespace pondwick::test
