// A small client of pondwick-hostd for the namespace tests and the benchmark:
//   hostd-client [--as UID:GID[:GROUP]] SOCKET REQUEST...   prints the reply; exit 0 for OK/PONG, 1 for FAIL
//   hostd-client SOCKET --events                            prints each notification as a line until killed:
//       "state <old> <new> <reason>" or "peer <MAC> joined|left"
//   hostd-client SOCKET --events-timed                      the same, each line after its arrival time in ns
#include "platform/wlansvc/wlanapi.h"
#include "service/Text.h"
#include "sim/wlan/SimClient.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <grp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Becomes another user before connecting, as a member of the given group when there is one.
bool DropTo(const std::string& ids) {
    unsigned uid = 0;
    unsigned gid = 0;
    unsigned extra = 0;
    const int n = std::sscanf(ids.c_str(), "%u:%u:%u", &uid, &gid, &extra);
    if (n < 2) {
        return false;
    }
    const gid_t groups[1] = {static_cast<gid_t>(extra)};
    return setgroups(n == 3 ? 1 : 0, groups) == 0 && setgid(gid) == 0 && setuid(uid) == 0;
}

// With `timed`, each line starts with the wall clock in nanoseconds (as `date +%s%N` prints it).
void PrintEvent(const std::string& event, bool timed) {
    pondwick::wlansvc::Notification n;
    if (!pondwick::service::ParseNotifyEvent(event, n)) {
        return;
    }
    if (timed) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::printf("%lld ", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    }
    if (n.code == wlan_hosted_network_state_change && n.data.size() == 12) {
        DWORD v[3];
        std::memcpy(v, n.data.data(), sizeof v);
        std::printf("state %u %u %u\n", v[0], v[1], v[2]);
    } else if (n.code == wlan_hosted_network_peer_state_change && n.data.size() == 28) {
        DWORD newAuth = 0;
        std::memcpy(&newAuth, n.data.data() + 20, 4);
        std::printf("peer %s %s\n", pondwick::service::FormatMac(n.data.data()).c_str(),
                    newAuth == wlan_hosted_network_peer_state_authenticated ? "joined" : "left");
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    int i = 1;
    if (argc > 2 && std::string(argv[1]) == "--as") {
        if (!DropTo(argv[2])) {
            std::fprintf(stderr, "hostd-client: cannot change user\n");
            return 2;
        }
        i = 3;
    }
    if (argc - i < 2) {
        std::fprintf(stderr,
                     "usage: hostd-client [--as UID:GID[:GROUP]] SOCKET REQUEST... | SOCKET --events\n");
        return 2;
    }
    const std::string mode = argv[i + 1];
    if (mode == "--events" || mode == "--events-timed") {
        pondwick::sim::SimClient client;
        if (client.Connect(argv[i]) != 0) {
            std::fprintf(stderr, "hostd-client: nothing answers at %s\n", argv[i]);
            return 3;
        }
        if (client.Attach() != 0) {
            return 1;
        }
        std::printf("attached\n");
        std::fflush(stdout);
        std::string event;
        while (client.ReceiveEvent(event, -1) == 0) {
            PrintEvent(event, mode == "--events-timed");
        }
        return 0;
    }
    std::string request;
    for (int j = i + 1; j < argc; ++j) {
        if (j > i + 1) {
            request += ' ';
        }
        request += argv[j];
    }
    // The program's own client, which also reads the one message ("FAIL 5") a refusing service sends.
    pondwick::sim::SimClient client;
    std::string reply;
    if (client.Connect(argv[i]) != 0 || client.Request(request, reply, 30000) != 0) {
        std::fprintf(stderr, "hostd-client: no reply\n");
        return 3;
    }
    std::printf("%s\n", reply.c_str());
    return reply.rfind("OK", 0) == 0 || reply == "PONG" ? 0 : 1;
}
