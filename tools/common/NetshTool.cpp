/*
 * Implements three netsh commands: flushing the service's ARP table, and allowing or disallowing
 * the hosted network. The arguments are lowered and must match one command word for word. Only
 * then is `connect` called, so an unknown command never reaches the service. A failure to connect
 * or a failing command prints the control's message to `err` and returns 1, while success prints a
 * confirmation and returns 0.
 */
#include "tools/common/NetshTool.h"

#include <algorithm>
#include <cctype>

namespace pondwick::tools {
namespace {

constexpr char kUsage[] = "Usage:\n"
                          "  netsh interface ip delete arpcache\n"
                          "  netsh wlan set hostednetwork mode=allow|disallow\n";

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool Is(const std::vector<std::string>& words, std::initializer_list<const char*> expected) {
    // Sizes are compared first because std::equal reads as many expected words as there are
    // arguments.
    if (words.size() != expected.size()) {
        return false;
    }
    return std::equal(words.begin(), words.end(), expected.begin(),
                      [](const std::string& word, const char* text) { return word == text; });
}

// Joins with single spaces, so {"wlan", "set"} gives "wlan set".
std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

} // namespace

int RunNetsh(const std::vector<std::string>& arguments,
             const std::function<std::unique_ptr<HostedNetworkControl>(std::string& error)>& connect,
             std::string& out, std::string& err) {
    // Commands are matched without regard to case, as the command shell's users expect.
    std::vector<std::string> words;
    for (const std::string& argument : arguments) {
        words.push_back(Lower(argument));
    }
    enum class Command { FlushArp, Allow, Disallow } command;
    if (Is(words, {"interface", "ip", "delete", "arpcache"})) {
        command = Command::FlushArp;
    } else if (Is(words, {"wlan", "set", "hostednetwork", "mode=allow"})) {
        command = Command::Allow;
    } else if (Is(words, {"wlan", "set", "hostednetwork", "mode=disallow"})) {
        command = Command::Disallow;
    } else {
        // Echoes the arguments as typed, not lowered.
        err += "netsh: unknown command: \"" + Joined(arguments) + "\"\n" + kUsage;
        return 1;
    }

    std::string error;
    std::unique_ptr<HostedNetworkControl> control = connect(error);
    if (control == nullptr) {
        err += "netsh: " + error + "\n";
        return 1;
    }
    // Set by whichever command ran; when false, `error` holds that command's message.
    bool done = false;
    switch (command) {
    case Command::FlushArp:
        done = control->FlushArpTable(error);
        if (done) {
            out += "Ok.\n\n";
        }
        break;
    case Command::Allow:
    case Command::Disallow: {
        const bool allow = command == Command::Allow;
        done = control->SetHostedNetworkAllowed(allow, error);
        if (done) {
            out += std::string("The hosted network is now ") + (allow ? "allowed" : "disallowed") + ".\n\n";
        }
        break;
    }
    }
    if (!done) {
        err += "netsh: " + error + "\n";
        return 1;
    }
    return 0;
}

} // namespace pondwick::tools
