// Which machine the program runs on: the environment variable, then the config file, then the build's default
// (the simulated machine in a build tree, this computer in the installed package); anything else is refused
// with a sentence that names the value and where it came from.
#include "../security/ScopedEnv.h"
#include "FakeService.h"
#include "platform/machine/machine.h"
#include "platform/os/environment.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <sys/wait.h>

#include <gtest/gtest.h>

namespace {

using pondwick::machine::ChooseMachine;
using pondwick::machine::MachineKind;

// The environment variable wins unless it is unset or empty, then the config line does, then the
// default passed in; an empty config value counts as absent. A bad environment value is refused
// even when the file is good.
TEST(MachineChoice, EnvironmentBeforeConfigFileBeforeTheSimulatedDefault) {
    static const struct {
        const char* environment;
        std::optional<std::string> config;
        MachineKind expected;
        const char* problemNames; // a part of the refusal's sentence, for refused values
    } kCases[] = {
        {nullptr, std::nullopt, MachineKind::Simulated, nullptr},
        {"", std::nullopt, MachineKind::Simulated, nullptr},
        {nullptr, std::string(), MachineKind::Simulated, nullptr},
        {"sim", std::nullopt, MachineKind::Simulated, nullptr},
        {"linux", std::nullopt, MachineKind::Linux, nullptr},
        {nullptr, std::string("linux"), MachineKind::Linux, nullptr},
        {nullptr, std::string("sim"), MachineKind::Simulated, nullptr},
        {"sim", std::string("linux"), MachineKind::Simulated, nullptr},
        {"linux", std::string("sim"), MachineKind::Linux, nullptr},
        {"", std::string("linux"), MachineKind::Linux, nullptr},
        // The old name of the computer's own machine, case and spaces are not guessed at.
        {"native", std::nullopt, MachineKind::Refused, "\"native\" named by PONDWICK_ENVIRONMENT"},
        {"Linux", std::nullopt, MachineKind::Refused, "\"Linux\" named by PONDWICK_ENVIRONMENT"},
        {"linux ", std::nullopt, MachineKind::Refused, "\"linux \""},
        {nullptr, std::string("windows"), MachineKind::Refused,
         "\"windows\" named by environment= in /c/p.conf"},
        // A wrong environment variable is refused even when the config file names a good machine.
        {"simulated", std::string("sim"), MachineKind::Refused,
         "\"simulated\" named by PONDWICK_ENVIRONMENT"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.environment ? c.environment : "(unset)") + " / " +
                     (c.config ? *c.config : "(no line)"));
        // ChooseMachine is given the values themselves; "/c/p.conf" is only the path it quotes in
        // a refusal.
        const auto choice = ChooseMachine(c.environment, c.config, "/c/p.conf", MachineKind::Simulated);
        EXPECT_EQ(choice.kind, c.expected);
        // A refusal must name the value and its source, and must also list the two good values
        // with the default marked.
        if (c.problemNames != nullptr) {
            EXPECT_NE(choice.problem.find(c.problemNames), std::string::npos) << choice.problem;
            EXPECT_NE(
                choice.problem.find("use sim (the simulated machine, the default) or linux (this computer, "
                                    "through pondwick-hostd)."),
                std::string::npos)
                << choice.problem;
        } else {
            EXPECT_TRUE(choice.problem.empty()) << choice.problem;
        }
    }
}

// The installed program was installed to make a real hotspot: nothing named, it runs on this computer, and
// one setting still takes it to the simulated machine.
TEST(MachineChoice, TheInstalledDefaultIsThisComputerUnlessSomethingNamesAnother) {
    static const struct {
        const char* environment;
        std::optional<std::string> config;
        MachineKind expected;
    } kCases[] = {
        {nullptr, std::nullopt, MachineKind::Linux},
        {"", std::nullopt, MachineKind::Linux},
        {nullptr, std::string(), MachineKind::Linux},
        {"", std::string(), MachineKind::Linux},
        {"sim", std::nullopt, MachineKind::Simulated},
        {nullptr, std::string("sim"), MachineKind::Simulated},
        {"", std::string("sim"), MachineKind::Simulated},
        {"sim", std::string("linux"), MachineKind::Simulated},
        {"linux", std::string("sim"), MachineKind::Linux},
        {"bogus", std::nullopt, MachineKind::Refused},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.environment ? c.environment : "(unset)") + " / " +
                     (c.config ? *c.config : "(no line)"));
        // Only the default passed in differs from the test above, so naming nothing now gives
        // Linux.
        EXPECT_EQ(ChooseMachine(c.environment, c.config, "/c/p.conf", MachineKind::Linux).kind, c.expected);
    }
    // The refusal says which machine a person gets by leaving the setting out.
    EXPECT_NE(ChooseMachine("bogus", std::nullopt, "/c/p.conf", MachineKind::Linux)
                  .problem.find("use sim (the simulated machine) or linux (this computer, through "
                                "pondwick-hostd, the default)."),
              std::string::npos);
}

// m_folder is declared before m_config, so its path already exists when m_config is initialised
// from it.
class ConfigFile : public testing::Test {
protected:
    void Write(const std::string& text) {
        // Makes the nested pondwick folder, and each call rewrites the file from the start.
        std::filesystem::create_directories(m_folder.Path() / "pondwick");
        std::ofstream(m_folder.Path() / "pondwick" / "pondwick.conf") << text;
    }

    TempFolder m_folder;
    ScopedEnv m_config{"XDG_CONFIG_HOME", m_folder.Path().string()};
    // Optional, so that a test can set PONDWICK_ENVIRONMENT partway through.
    std::optional<ScopedEnv> m_environment;
};

TEST_F(ConfigFile, NamesTheMachineWhenTheEnvironmentDoesNot) {
    unsetenv("PONDWICK_ENVIRONMENT");
    // With no file and no variable, this build's default, Simulated, is chosen.
    EXPECT_EQ(pondwick::machine::ReadMachineChoice().kind, MachineKind::Simulated); // no file

    // CR LF line ends: the values read back show that the carriage return is not kept.
    Write("default_key=abcdefgh\r\nenvironment=linux\r\n");
    EXPECT_EQ(pondwick::os::ConfigFilePath(), (m_folder.Path() / "pondwick" / "pondwick.conf").string());
    EXPECT_EQ(pondwick::os::ReadConfigSetting("environment"), "linux");
    EXPECT_EQ(pondwick::os::ReadConfigSetting("default_key"), "abcdefgh");
    EXPECT_EQ(pondwick::machine::ReadMachineChoice().kind, MachineKind::Linux);

    // The variable overrides the file's linux.
    m_environment.emplace("PONDWICK_ENVIRONMENT", "sim");
    EXPECT_EQ(pondwick::machine::ReadMachineChoice().kind, MachineKind::Simulated);
}

TEST_F(ConfigFile, RefusesAnUnknownMachineAndSaysWhichFile) {
    unsetenv("PONDWICK_ENVIRONMENT");
    Write("environment=hostapd\n");
    const auto choice = pondwick::machine::ReadMachineChoice();
    EXPECT_EQ(choice.kind, MachineKind::Refused);
    // The refusal names the full path of the config file the value came from.
    EXPECT_NE(choice.problem.find(pondwick::os::ConfigFilePath()), std::string::npos) << choice.problem;
}

TEST_F(ConfigFile, ReadsOnlyWholeSettingNames) {
    // A longer name, a name without '=' and a name with a prefix are all ignored.
    Write("environments=linux\nenvironment\nxenvironment=linux\n");
    EXPECT_EQ(pondwick::os::ReadConfigSetting("environment"), std::nullopt);
}

TEST(ConfigFilePath, FallsBackToTheHomeFolderAndToNothing) {
    ScopedEnv config("XDG_CONFIG_HOME", "");
    ScopedEnv home("HOME", "/home/someone");
    // An empty XDG_CONFIG_HOME counts as unset, so the path falls back to HOME/.config.
    EXPECT_EQ(pondwick::os::ConfigFilePath(), "/home/someone/.config/pondwick/pondwick.conf");
    unsetenv("HOME");
    // With neither variable there is no path, and no setting can be read.
    EXPECT_EQ(pondwick::os::ConfigFilePath(), "");
    EXPECT_EQ(pondwick::os::ReadConfigSetting("environment"), std::nullopt);
}

TEST(HostdSocketPath, IsTheSystemsUnlessTheEnvironmentMovesIt) {
    {
        ScopedEnv moved("PONDWICK_HOSTD_SOCKET", "/tmp/elsewhere.sock");
        EXPECT_EQ(pondwick::machine::HostdSocketPath(), "/tmp/elsewhere.sock");
    }
    ScopedEnv empty("PONDWICK_HOSTD_SOCKET", "");
    // An empty variable counts as unset and gives the system's socket path.
    EXPECT_EQ(pondwick::machine::HostdSocketPath(), "/run/pondwick/hostd.sock");
}

} // namespace

namespace {

// Runs a console tool with the environment of this process; its standard error and exit code.
int RunTool(const std::string& commandLine, std::string& err) {
    // 2>&1 first points standard error at the pipe, then >/dev/null sends only standard output
    // away, so the pipe carries standard error alone.
    FILE* pipe = popen((commandLine + " 2>&1 >/dev/null").c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    char buffer[512];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        err.append(buffer, n);
    }
    const int status = pclose(pipe);
    // -1 for a failed popen or for a tool that ended without a normal exit; otherwise its exit
    // code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RefusedMachine, TheToolsSayWhyAndReachNoService) {
    ScopedEnv refused("PONDWICK_ENVIRONMENT", "bogus");
    std::string err;
    // The path comes from the build and is single-quoted for the shell; only the message is
    // checked, not the exit code.
    RunTool(std::string("'") + PONDWICK_NETSH + "' wlan set hostednetwork mode=allow", err);
    EXPECT_NE(err.find("Pondwick: the machine \"bogus\" named by PONDWICK_ENVIRONMENT is unknown; use sim"),
              std::string::npos)
        << err;
    // The second message shows that the tool stopped at the refusal and did not reach a service.
    EXPECT_NE(err.find("not running and cannot be started"), std::string::npos) << err;
}

} // namespace
