// The window program's options: what each argument list ends in, and what it prints where.
#include "app/CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A temporary stream that gives back what was written to it.
class Capture {
public:
    // An unnamed temporary stream that lives until the object is destroyed.
    Capture() : m_file(std::tmpfile()) {}
    ~Capture() {
        if (m_file != nullptr) {
            std::fclose(m_file);
        }
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::FILE* File() const { return m_file; }
    // Flushing then rewinding lets everything written so far be read back from the start.
    std::string Text() const {
        std::fflush(m_file);
        std::rewind(m_file);
        std::string text;
        char buffer[512];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, m_file)) {
            text.append(buffer, n);
        }
        return text;
    }

private:
    std::FILE* m_file;
};

struct Outcome {
    std::optional<int> exitCode;
    std::string out;
    std::string err;
};

// argv[0] is the program name; the strings live in storage, which outlives the call, so the char
// pointers stay valid.
Outcome RunProgram(std::initializer_list<const char*> arguments) {
    std::vector<std::string> storage{"pondwick"};
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : storage) {
        argv.push_back(argument.data());
    }
    Capture out;
    Capture err;
    Outcome outcome;
    // No value means the program goes on to start the window rather than exit.
    outcome.exitCode = pondwick::app::HandleCommandLine(argv, "1.0.0.1", out.File(), err.File());
    outcome.out = out.Text();
    outcome.err = err.Text();
    return outcome;
}

TEST(CommandLine, EachArgumentListEndsAsUsual) {
    // An exit code of nullopt means the window would start.
    static const struct {
        std::initializer_list<const char*> arguments;
        std::optional<int> exitCode;
        const char* outStart; // what standard output begins with ("" for nothing)
        const char* errLine;  // a line standard error holds ("" for nothing)
    } kCases[] = {
        {{}, std::nullopt, "", ""},
        {{"--version"}, 0, "pondwick 1.0.0.1\n", ""},
        {{"-V"}, 0, "pondwick 1.0.0.1\n", ""},
        {{"--help"}, 0, "Usage: pondwick [--simulated] [--diagnose | --help | --version]\n", ""},
        {{"-h"}, 0, "Usage: pondwick [--simulated] [--diagnose | --help | --version]\n", ""},
        {{"--bogus"}, 2, "", "pondwick: unknown option '--bogus'\n"},
        {{"-x"}, 2, "", "Usage: pondwick [--simulated] [--diagnose | --help | --version]\n"},
        {{"hotspot"}, 2, "", "pondwick: unexpected argument 'hotspot'\n"},
        {{"--version=2"}, 2, "", "pondwick: unknown option '--version=2'\n"},
        // The toolkit's own options pass, with their values, whatever the value looks like.
        {{"-platform", "offscreen"}, std::nullopt, "", ""},
        {{"-display", ":1", "-reverse"}, std::nullopt, "", ""},
        {{"-style=fusion"}, std::nullopt, "", ""},
        {{"-geometry", "--version"}, std::nullopt, "", ""},
        {{"-platform"}, 2, "", "pondwick: option needs a value: '-platform'\n"},
        {{"-reverse=1"}, 2, "", "pondwick: unknown option '-reverse=1'\n"},
        // The first word that decides wins.
        {{"--bogus", "--help"}, 2, "", "pondwick: unknown option '--bogus'\n"},
        {{"--version", "--bogus"}, 0, "pondwick 1.0.0.1\n", ""},
    };
    for (const auto& c : kCases) {
        const Outcome outcome = RunProgram(c.arguments);
        // Names the case in failure messages; the empty list shows as "(none)".
        const std::string first = c.arguments.size() > 0 ? *c.arguments.begin() : "(none)";
        EXPECT_EQ(outcome.exitCode, c.exitCode) << first;
        EXPECT_TRUE(outcome.out.starts_with(c.outStart)) << first << ": " << outcome.out;
        // An empty prefix matches any output, so emptiness is checked exactly.
        if (*c.outStart == '\0') {
            EXPECT_EQ(outcome.out, "") << first;
        }
        // Searching for "" always succeeds, so an empty errLine passes here and is checked exactly
        // below.
        EXPECT_NE(outcome.err.find(c.errLine), std::string::npos) << first << ": " << outcome.err;
        if (*c.errLine == '\0') {
            EXPECT_EQ(outcome.err, "") << first;
        } else {
            // Every refusal ends in the usage line, so that the person sees what would have worked.
            EXPECT_TRUE(
                outcome.err.ends_with("Usage: pondwick [--simulated] [--diagnose | --help | --version]\n"))
                << first;
        }
    }
}

// Puts PONDWICK_ENVIRONMENT back as it was when the test began.
class MachineVariable {
public:
    // Remembers the value present at construction, or that there was none.
    MachineVariable() {
        if (const char* value = std::getenv(kName)) {
            m_old = value;
        }
    }
    // A variable that was unset at the start is put back as an empty value.
    ~MachineVariable() { Set(m_old ? m_old->c_str() : ""); }
    MachineVariable(const MachineVariable&) = delete;
    MachineVariable& operator=(const MachineVariable&) = delete;

    // On Windows an empty value removes the variable; elsewhere setenv leaves it set to the empty
    // string.
    static void Set(const char* value) {
#ifdef _WIN32
        _putenv_s(kName, value); // an empty value removes it
#else
        setenv(kName, value, 1);
#endif
    }
    static std::string Get() {
        const char* value = std::getenv(kName);
        return value != nullptr ? value : "";
    }

private:
    static constexpr const char* kName = "PONDWICK_ENVIRONMENT";
    std::optional<std::string> m_old;
};

// --simulated wins over whatever the environment names, and reaches the console tools the window starts
// (through the environment they inherit); the window still starts.
TEST(CommandLine, SimulatedChoosesTheSimulatedMachineAndStartsTheWindow) {
    static const struct {
        std::initializer_list<const char*> arguments;
        const char* before;
        std::optional<int> exitCode;
        const char* after;
    } kCases[] = {
        {{"--simulated"}, "linux", std::nullopt, "sim"},
        {{"--simulated"}, "", std::nullopt, "sim"},
        {{"-platform", "offscreen", "--simulated"}, "linux", std::nullopt, "sim"},
        {{"--simulated", "--version"}, "linux", 0, "sim"},
        {{"--simulated=yes"}, "linux", 2, "linux"},
        {{"--simulate"}, "linux", 2, "linux"},
    };
    for (const auto& c : kCases) {
        // Constructed before Set, so each case restores the value the test started with.
        MachineVariable restore;
        MachineVariable::Set(c.before);
        const Outcome outcome = RunProgram(c.arguments);
        const std::string first = *c.arguments.begin();
        EXPECT_EQ(outcome.exitCode, c.exitCode) << first;
        EXPECT_EQ(MachineVariable::Get(), c.after) << first;
        // When the window would start, nothing at all is printed.
        if (!c.exitCode) {
            EXPECT_EQ(outcome.out + outcome.err, "") << first;
        }
    }
}

TEST(CommandLine, HelpNamesTheSettingsThatChooseTheMachine) {
    const Outcome outcome = RunProgram({"--help"});
    for (const char* name : {"PONDWICK_ENVIRONMENT", "PONDWICK_HOSTD_SOCKET", "PONDWICK_POLICY_ROOT",
                             "--version", "--simulated"}) {
        EXPECT_NE(outcome.out.find(name), std::string::npos) << name;
    }
}

TEST(CommandLine, VersionComesFromTheVersionResource) {
    EXPECT_EQ(pondwick::app::ProductVersionText(), "1.0.0.1");
}

TEST(CommandLine, AFailedWriteIsAFailure) {
    // Every write to /dev/full fails, so printing the version cannot succeed.
    std::FILE* full = std::fopen("/dev/full", "w");
    if (full == nullptr) {
        GTEST_SKIP() << "no /dev/full here";
    }
    char program[] = "pondwick";
    char option[] = "--version";
    char* argv[] = {program, option};
    Capture err;
    // The version cannot be written, so the result is exit code 1 rather than 0.
    EXPECT_EQ(pondwick::app::HandleCommandLine(argv, "1.0.0.1", full, err.File()), 1);
    std::fclose(full);
}

} // namespace
