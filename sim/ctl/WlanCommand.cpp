// The control command's wireless verbs, each one request to the simulated wireless service.
#include "sim/ctl/WlanCommand.h"

#include "platform/wlansvc/wlanapi.h"
#include "service/Text.h"
#include "sim/wlan/CommandHandler.h"
#include "sim/wlan/SimClient.h"

#include <chrono>
#include <cstring>
#include <map>

namespace pondwick::sim {

namespace {

// Verbs that map one to one onto a request: verb, request, number of arguments (-1: 1 to 3).
struct Verb {
    // The word the request starts with. The verb's own arguments follow it, separated by single
    // spaces.
    const char* request;
    // Inclusive bounds on the number of words after the verb, checked in RunWlanCommand. For
    // example, "join" takes 1 to 3 and "clear" takes 0 or 1.
    int minArgs;
    int maxArgs;
};

// Built once on first use and shared by every later lookup.
const std::map<std::string, Verb>& Verbs() {
    static const std::map<std::string, Verb> kVerbs = {
        {"status", {"STATUS", 0, 0}},
        {"join", {"JOIN", 1, 3}},
        {"leave", {"LEAVE", 1, 1}},
        {"radio", {"RADIO", 1, 1}},
        {"fail", {"FAULT", 2, 3}},
        {"clear", {"CLEAR_FAULT", 0, 1}},
        {"raw", {"RAW", 3, 3}},
        {"reset", {"RESET", 0, 0}},
        {"arp", {"ARP", 0, 0}},
        {"arp-flush", {"ARP_FLUSH", 0, 0}},
        {"arp-delay", {"ARP_DELAY", 1, 1}},
        {"resolve", {"RESOLVE", 1, 1}},
        {"traffic", {"TRAFFIC", 3, 3}},
        {"usage", {"USAGE", 0, 0}},
        {"kick", {"KICK", 1, 1}},
        {"block", {"BLOCK", 1, 1}},
        {"unblock", {"UNBLOCK", 1, 1}},
        {"blocked", {"BLOCKED", 0, 0}},
    };
    return kVerbs;
}

// One line a notification, decoded where its size allows.
std::string Describe(const wlansvc::Notification& n) {
    // Each decoded case checks that the payload has exactly the structure's size. A record of any
    // other size falls through to the raw line instead of being read past its end.
    if (n.source == WLAN_NOTIFICATION_SOURCE_HNWK && n.code == wlan_hosted_network_state_change &&
        n.data.size() == sizeof(WLAN_HOSTED_NETWORK_STATE_CHANGE)) {
        WLAN_HOSTED_NETWORK_STATE_CHANGE change;
        // Copied out rather than cast, because the payload bytes need not be aligned for the
        // structure.
        std::memcpy(&change, n.data.data(), sizeof change);
        return std::string("state ") + HostedNetworkStateName(change.OldState) + " -> " +
               HostedNetworkStateName(change.NewState);
    }
    if (n.source == WLAN_NOTIFICATION_SOURCE_HNWK && n.code == wlan_hosted_network_peer_state_change &&
        n.data.size() == sizeof(WLAN_HOSTED_NETWORK_DATA_PEER_STATE_CHANGE)) {
        WLAN_HOSTED_NETWORK_DATA_PEER_STATE_CHANGE change;
        std::memcpy(&change, n.data.data(), sizeof change);
        // Any peer state other than authenticated prints as "left".
        return "peer " + FormatMac(change.NewState.PeerMacAddress) +
               (change.NewState.PeerAuthState == wlan_hosted_network_peer_state_authenticated ? " joined"
                                                                                              : " left");
    }
    // Anything not decoded is printed as its source, code and payload size in numbers.
    return "notification source=" + std::to_string(n.source) + " code=" + std::to_string(n.code) +
           " size=" + std::to_string(n.data.size());
}

// Returns 0 once connected. Otherwise it writes why and returns 1, which callers pass straight
// through as the exit status.
int Connect(SimClient& client, std::ostream& err) {
    std::string why;
    if (!EnsureServiceRunning(why)) {
        err << "pondwick-sim: " << why << '\n';
        return 1;
    }
    if (client.Connect(ServiceSocketPath()) != 0) {
        err << "pondwick-sim: the service does not answer\n";
        return 1;
    }
    return 0;
}

// One request on a new connection. The reply becomes the exit status: 0 for an OK reply, and 1 for
// a refusal, a timeout or a lost connection.
int Request(const std::string& request, std::ostream& out, std::ostream& err) {
    SimClient client;
    if (const int status = Connect(client, err)) {
        return status;
    }
    std::string reply;
    const int result = client.Request(request, reply);
    if (result != 0) {
        // -2 is the client's "no reply in time"; any other non-zero result means the connection
        // broke.
        err << "pondwick-sim: " << (result == -2 ? "no reply in time" : "connection lost") << '\n';
        return 1;
    }
    if (reply.rfind("FAIL", 0) == 0) {
        // "FAIL 5" prints "refused, error 5". With no space, find gives npos, and npos + 1 wraps
        // to 0, so the whole reply is printed.
        err << "pondwick-sim: refused, error " << reply.substr(reply.find(' ') + 1) << '\n';
        return 1;
    }
    // "OK\n" carries a multi-line body that already ends its own lines. "OK " carries one value,
    // which gets its newline here. A bare "OK", or any other reply, prints nothing and still
    // returns 0.
    if (reply.rfind("OK\n", 0) == 0) {
        out << reply.substr(3);
    } else if (reply.rfind("OK ", 0) == 0) {
        out << reply.substr(3) << '\n';
    }
    return 0;
}

int Watch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // A count of -1 never reaches 0 by counting down, so the watch has no event limit.
    long count = -1;
    int timeoutMs = -1;
    // args[0] is "watch", and the options follow it as name-value pairs. A non-number or an
    // unknown option returns 2, which RunWlanCommand turns into the usage.
    for (std::size_t i = 1; i + 1 < args.size(); i += 2) {
        const auto value = ParseNumber(args[i + 1]);
        if (!value) {
            return 2;
        }
        if (args[i] == "--count") {
            count = static_cast<long>(*value);
        } else if (args[i] == "--timeout") {
            // Seconds on the command line become milliseconds for ReceiveEvent: "--timeout 5"
            // waits 5000.
            timeoutMs = static_cast<int>(*value) * 1000;
        } else {
            return 2;
        }
    }
    SimClient client;
    if (const int status = Connect(client, err)) {
        return status;
    }
    if (client.Attach() != 0) {
        err << "pondwick-sim: cannot attach\n";
        return 1;
    }
    out << "watching (" << ServiceSocketPath() << ")" << std::endl;
    // "--count 0" returns right after attaching and printing the watching line.
    while (count != 0) {
        std::string event;
        const int result = client.ReceiveEvent(event, timeoutMs);
        // A timeout ends the watch normally, with status 0.
        if (result == -2) {
            return 0;
        }
        if (result != 0) {
            err << "pondwick-sim: the service went away\n";
            return 1;
        }
        wlansvc::Notification notification;
        // Events that ParseNotifyEvent cannot read are printed as they arrived. std::endl flushes
        // each line, so a reader of the output sees it at once.
        out << (ParseNotifyEvent(event, notification) ? Describe(notification) : event) << std::endl;
        if (count > 0) {
            --count;
        }
    }
    return 0;
}

} // namespace

void PrintUsage(std::ostream& out) {
    out << "usage: pondwick-sim COMMAND [ARGS]\n"
           "  start                       start the simulated service unless it runs\n"
           "  stop                        stop the simulated service\n"
           "  status                      show the service's state and clients (never the key);\n"
           "                              exits 3 with \"not running\" when it does not run\n"
           "  watch [--count N] [--timeout S]   print notifications as they happen\n"
           "  network start|stop          start or stop the hosted network\n"
           "  allow | disallow            set the hosted network's enable flag\n"
           "  radio on|off                make the radio available or unavailable\n"
           "  join MAC [ip=A.B.C.D] [name=HOST]   a client joins the started network\n"
           "  leave MAC                   a client leaves\n"
           "  traffic MAC RX TX           a client downloads RX and uploads TX more bytes\n"
           "  usage                       every counted client: MAC, bytes received, bytes sent\n"
           "  kick MAC                    send a client off (it may join again)\n"
           "  block MAC | unblock MAC     keep a client out (its join then fails with error 5), or\n"
           "                              let it in again\n"
           "  blocked                     the clients kept out\n"
           "  fail CALL CODE [once|always]   make a call fail with a Win32 code\n"
           "  clear [CALL]                stop failing a call (all calls without one)\n"
           "  raw SOURCE CODE HEX|-       send a raw notification record\n"
           "  reset                       back to a fresh service\n"
           "  arp | arp-flush | arp-delay MS | resolve IP\n"
           "  sharing ...                 the simulated sharing service (sharing help)\n"
           "  machine [administrator yes|no] [version MAJOR.MINOR] [acp 1252|65001]\n"
           "                              what the program is told of the machine\n";
}

int RunWlanCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        PrintUsage(err);
        return 2;
    }
    const std::string& verb = args[0];
    // The number of words after the verb, which the table's bounds are checked against.
    const int extra = static_cast<int>(args.size()) - 1;
    if (verb == "start" && extra == 0) {
        std::string why;
        if (!EnsureServiceRunning(why)) {
            err << "pondwick-sim: " << why << '\n';
            return 1;
        }
        out << "running (" << ServiceSocketPath() << ")\n";
        return 0;
    }
    if (verb == "stop" && extra == 0) {
        SimClient client;
        std::string reply;
        if (client.Connect(ServiceSocketPath()) != 0) {
            out << "not running\n";
            return 0;
        }
        // Counts as stopped only when the reply is exactly "OK" and WaitForServiceExit then
        // succeeds. Anything else is reported with status 1.
        if (client.Request("SHUTDOWN", reply) != 0 || reply != "OK" || !WaitForServiceExit(10000)) {
            err << "pondwick-sim: the service did not stop\n";
            return 1;
        }
        out << "stopped\n";
        return 0;
    }
    if (verb == "status" && extra == 0) {
        // A question about the service never starts it.
        SimClient client;
        // When the service answers, this connection closes at the end of the block. The status
        // request then falls through to the table and goes through Request, which connects again.
        if (client.Connect(ServiceSocketPath()) != 0) {
            out << "not running\n";
            return 3;
        }
    }
    // watch parses its own options and bypasses the table's argument counts. Its usage error is
    // printed here, because Watch only returns 2.
    if (verb == "watch") {
        const int status = Watch(args, out, err);
        if (status == 2) {
            PrintUsage(err);
        }
        return status;
    }
    // network and allow/disallow turn their argument into the request itself, so they are handled
    // before the table, which only appends arguments.
    if (verb == "network" && extra == 1 && (args[1] == "start" || args[1] == "stop")) {
        return Request(args[1] == "start" ? "START" : "STOP", out, err);
    }
    if ((verb == "allow" || verb == "disallow") && extra == 0) {
        return Request(verb == "allow" ? "ENABLE 1" : "ENABLE 0", out, err);
    }
    const auto it = Verbs().find(verb);
    // An unknown verb and a wrong argument count both print the usage and return 2.
    if (it == Verbs().end() || extra < it->second.minArgs || extra > it->second.maxArgs) {
        PrintUsage(err);
        return 2;
    }
    std::string request = it->second.request;
    // Joins the words onto the request word: {"traffic", "M", "10", "20"} becomes "TRAFFIC M 10
    // 20".
    for (std::size_t i = 1; i < args.size(); ++i) {
        // One word each: a space or line break inside an argument would change the request.
        if (args[i].empty() || args[i].find_first_of(" \t\r\n") != std::string::npos) {
            err << "pondwick-sim: arguments cannot be empty or contain spaces\n";
            return 2;
        }
        request += " " + args[i];
    }
    return Request(request, out, err);
}

} // namespace pondwick::sim
