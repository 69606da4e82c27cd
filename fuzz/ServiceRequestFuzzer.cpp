// Every member of the service's group can send the root service any message. Whatever the bytes, the reply
// is one the program can read (PONG, OK with printable lines, or FAIL and a code), only a known request is
// answered OK, and a refused request changes nothing the service reports.
//
// The service here is sandboxed: an interface that does not exist, programs that are not there, files in a
// folder of its own, and (where the process may) a network namespace of its own, so that no input can reach
// the machine's network. Where no namespace can be had, requests that would touch interfaces are not sent.
#include "FuzzCheck.h"
#include "hostd/Config.h"
#include "hostd/Devices.h"
#include "hostd/HostedNetwork.h"
#include "hostd/Requests.h"
#include "hostd/Sharing.h"
#include "service/Text.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sched.h>
#include <set>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

using namespace pondwick;

struct Sandbox {
    hostd::Config config;
    std::unique_ptr<hostd::HostedNetwork> network;
    std::unique_ptr<hostd::Sharing> sharing;
    std::unique_ptr<hostd::Devices> devices;
    hostd::HotspotOwner owner;
    bool ownNetwork = false;
    std::string folder;

    Sandbox() {
        ownNetwork = unshare(CLONE_NEWNET) == 0 || unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0;
        char pattern[] = "/tmp/pondwick-fuzz-request.XXXXXX";
        folder = mkdtemp(pattern);
        config.socketPath = folder + "/hostd.sock";
        config.interface = "pwfuzz0";
        config.driver = "wired";
        config.runtimeDir = folder + "/run";
        config.stateFile = folder + "/hostd.state";
        for (std::string* program :
             {&config.hostapd, &config.dnsmasq, &config.nft, &config.ip, &config.nmcli}) {
            *program = folder + "/no-such-program";
        }
        std::filesystem::create_directories(config.runtimeDir);
        network = std::make_unique<hostd::HostedNetwork>(config, [](const wlansvc::Notification&) {});
        sharing = std::make_unique<hostd::Sharing>(config);
        devices = std::make_unique<hostd::Devices>(config, *network, *sharing);
    }
    ~Sandbox() {
        devices.reset();
        sharing.reset();
        network.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string Handle(std::string_view request) {
        // As root, whom no request is refused: every request reaches its handler.
        return hostd::HandleRequest(config, *network, *sharing, *devices, owner, 0, request);
    }
};

Sandbox& TheSandbox() {
    static Sandbox sandbox;
    return sandbox;
}

const std::set<std::string, std::less<>> kKnown = {
    "PING",         "STATUS",        "ENABLE",         "OPEN",
    "REGISTER",     "INIT_SETTINGS", "QUERY_PROPERTY", "SET_PROPERTY",
    "QUERY_STATUS", "QUERY_KEY",     "SET_KEY",        "START",
    "STOP",         "FORCE_STOP",    "TAKE_FAULT",     "SHARING_INSTALLED",
    "CONNECTIONS",  "CONNECTION",    "SHARE",          "ARP",
    "ARP_FLUSH",    "RESOLVE",       "DIAGNOSE",       "USAGE",
    "BLOCK",        "UNBLOCK",       "BLOCKED"};
// The replies of several lines: a report after "OK".
const std::set<std::string, std::less<>> kReports = {"STATUS",   "CONNECTIONS", "CONNECTION", "ARP",
                                                     "DIAGNOSE", "USAGE",       "BLOCKED"};

bool IsCode(std::string_view text) {
    if (text.size() > 2 && text.substr(0, 2) == "0x") {
        return text.size() <= 10 &&
               text.find_first_not_of("0123456789ABCDEFabcdef", 2) == std::string_view::npos;
    }
    return !text.empty() && text.size() <= 10 &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
}

} // namespace

// The input is one message as a member sends it; the service drops its line ends first.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Sandbox& sandbox = TheSandbox();
    std::string request(reinterpret_cast<const char*>(data), size);
    while (!request.empty() && (request.back() == '\n' || request.back() == '\r')) {
        request.pop_back();
    }
    const std::vector<std::string> words = service::SplitWords(request);
    const std::string command = words.empty() ? std::string() : words[0];
    // The server's own requests.
    if (request == "ATTACH" || request == "DETACH") {
        return 0;
    }
    if (!sandbox.ownNetwork && (command == "SHARE" || command == "ARP_FLUSH")) {
        return 0;
    }

    const std::string before = sandbox.Handle("STATUS");
    const std::string blockedBefore = sandbox.Handle("BLOCKED");
    const std::string reply = sandbox.Handle(request);
    FUZZ_CHECK(!reply.empty());
    for (const char c : reply) {
        FUZZ_CHECK((c >= 0x20 && c < 0x7f) || c == '\n');
    }
    const std::string_view first = std::string_view(reply).substr(0, reply.find('\n'));
    const bool ok = first == "OK" || first.rfind("OK ", 0) == 0;
    if (first == "PONG") {
        FUZZ_CHECK(request == "PING" || words == std::vector<std::string>{"PING"});
    } else if (ok) {
        FUZZ_CHECK(kKnown.count(command) == 1);
    } else {
        FUZZ_CHECK(first.rfind("FAIL ", 0) == 0 && IsCode(first.substr(5)));
        FUZZ_CHECK(reply == first);
        FUZZ_CHECK(sandbox.Handle("STATUS") == before);
        FUZZ_CHECK(sandbox.Handle("BLOCKED") == blockedBefore);
    }
    if (reply != first) {
        FUZZ_CHECK(ok && kReports.count(command) == 1);
    }
    return 0;
}
