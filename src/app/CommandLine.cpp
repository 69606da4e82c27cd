// The window program's few options. Only portable code lives here: it runs before anything of the window.
#include "app/CommandLine.h"

#include "diagnosis/MachineDiagnosis.h"
#include "platform/machine/use_simulated.h"
#include "res/Resources.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace pondwick::app {

namespace {

// Printed to standard output in front of the help, and to standard error after every refusal, so
// both show the same synopsis.
constexpr std::string_view kUsage = "Usage: pondwick [--simulated] [--diagnose | --help | --version]\n";

// The help prints after the usage line and one blank line; it ends in a newline of its own.
constexpr std::string_view kHelp =
    "Brisleaf turns this computer into a Wi-Fi hotspot: it shows one window, in which you choose a network\n"
    "name, a key and a client limit, start and stop the hotspot, share an Internet connection with it and "
    "see\n"
    "the devices that join.\n"
    "\n"
    "      --simulated  run on the simulated machine, whatever the settings below choose\n"
    "      --diagnose   say why a hotspot would not work here and exit (1 when something is wrong)\n"
    "  -h, --help       show this help and exit\n"
    "  -V, --version    show the version and exit\n"
    "\n"
    "Environment:\n"
    "  PONDWICK_ENVIRONMENT   sim for the simulated machine, linux for this computer's own; unset, the\n"
    "                         installed program runs on this computer and a build tree on the simulated one\n"
    "  PONDWICK_HOSTD_SOCKET  the socket of the real machine's service (default /run/pondwick/hostd.sock)\n"
    "  PONDWICK_DEFAULT_KEY   the key a hotspot gets when the service holds none\n"
    "  PONDWICK_DEBUG         set to see the program's activity on standard error\n"
    "  PONDWICK_POLICY_ROOT   the folder the sharing policy etc/pondwick/policy.reg is read under (default "
    "/)\n"
    "\n"
    "See pondwick(1) for the settings and files.\n";

// The window toolkit's own options that a person may reasonably give a desktop program, and whether each
// takes a value. It reads them itself when the window starts.
struct ToolkitOption {
    // Compared with the part of an argument before its first '=', so "-style=fusion" matches
    // "-style".
    std::string_view name;
    // True when the toolkit expects a value, given either after '=' or as the next argument.
    bool takesValue;
};
// Only these dash arguments pass through to the toolkit; any other dash argument is refused as an
// unknown option.
constexpr std::array kToolkitOptions = {
    ToolkitOption{"-display", true},      ToolkitOption{"-geometry", true},
    ToolkitOption{"-platform", true},     ToolkitOption{"-platformtheme", true},
    ToolkitOption{"-plugin", true},       ToolkitOption{"-qwindowgeometry", true},
    ToolkitOption{"-qwindowtitle", true}, ToolkitOption{"-qwindowicon", true},
    ToolkitOption{"-session", true},      ToolkitOption{"-style", true},
    ToolkitOption{"-stylesheet", true},   ToolkitOption{"-reverse", false},
    ToolkitOption{"-widgetcount", false},
};

// Returns the table entry for `argument`, or null. With no '=', find gives npos and substr keeps
// the whole argument as the name.
const ToolkitOption* FindToolkitOption(std::string_view argument) {
    // The toolkit also accepts "-name=value" for the options with a value.
    const std::string_view name = argument.substr(0, argument.find('='));
    const auto found = std::find_if(kToolkitOptions.begin(), kToolkitOptions.end(),
                                    [name](const ToolkitOption& option) { return option.name == name; });
    // An '=' on an option without a value does not match, so "-reverse=1" gives null and is
    // refused, while "-style=fusion" is found.
    if (found == kToolkitOptions.end() || (name.size() != argument.size() && !found->takesValue)) {
        return nullptr;
    }
    return &*found;
}

// Writes "pondwick: <what> '<argument>'" and the usage line, and returns 2, the exit code for a
// refused argument. The %.*s forms print string_views, which need not end in a NUL.
int Refuse(std::FILE* err, std::string_view what, std::string_view argument) {
    std::fprintf(err, "pondwick: %.*s '%.*s'\n%.*s", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(argument.size()), argument.data(), static_cast<int>(kUsage.size()),
                 kUsage.data());
    return 2;
}

} // namespace

// Arguments are read left to right, and the first one that ends the program decides the outcome.
// With "--version --help" only the version is printed. --simulated and the toolkit options let the
// loop go on.
std::optional<int> HandleCommandLine(std::span<char* const> args, const std::string& version, std::FILE* out,
                                     std::FILE* err) {
    // The first argument is the program's own name.
    for (std::size_t i = 1; i < args.size(); ++i) {
        // A null entry is read as an empty argument, which matches nothing and is refused as an
        // unexpected argument.
        const std::string_view argument = args[i] != nullptr ? args[i] : "";
        if (argument == "--help" || argument == "-h") {
            std::fprintf(out, "%.*s\n%.*s", static_cast<int>(kUsage.size()), kUsage.data(),
                         static_cast<int>(kHelp.size()), kHelp.data());
            // Gives 1 when the flush or the stream reports an error, for example when standard
            // output is closed, so a lost help text is not reported as success.
            return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 1;
        }
        if (argument == "--version" || argument == "-V") {
            std::fprintf(out, "pondwick %s\n", version.c_str());
            return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 1;
        }
        // If the simulated environment cannot be chosen, the run ends with 2. Otherwise the loop
        // goes on, so later options are still checked.
        if (argument == "--simulated") {
            if (!machine::UseSimulatedMachine()) {
                return Refuse(err, "cannot set PONDWICK_ENVIRONMENT=sim for", argument);
            }
            continue;
        }
        // The diagnosis decides the exit code, and nothing after --diagnose is read.
        if (argument == "--diagnose") {
            return diagnosis::RunDiagnoseCommand(out);
        }
        if (const ToolkitOption* option = FindToolkitOption(argument); option != nullptr) {
            // Without '=', the next argument is taken as the value and skipped unchecked. "-style
            // fusion" consumes "fusion", and a trailing "-style" is refused.
            if (option->takesValue && argument.find('=') == std::string_view::npos) {
                if (i + 1 == args.size()) {
                    return Refuse(err, "option needs a value:", argument);
                }
                ++i;
            }
            continue;
        }
        // No positional argument is accepted: a non-dash argument is always refused.
        if (argument.starts_with('-')) {
            return Refuse(err, "unknown option", argument);
        }
        return Refuse(err, "unexpected argument", argument);
    }
    // Every argument was consumed, or there were none, so the window starts.
    return std::nullopt;
}

std::string ProductVersionText() {
    const ui::VersionResource* version = res::Module().version;
    if (version == nullptr) {
        return {};
    }
    std::string text;
    for (const WORD part : version->productVersion) {
        // A dot goes in front of every part except the first.
        if (!text.empty()) {
            text += '.';
        }
        text += std::to_string(part);
    }
    return text;
}

} // namespace pondwick::app
