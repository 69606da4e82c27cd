// The service's socket: SOCK_SEQPACKET, one message a request and one a reply, events to attached
// connections; every connection's peer checked on arrival, and bounded in number per user and in all, so that
// one member cannot take the service from the others. One thread serves everything: requests, hostapd's
// events, the kernel's link news and the children's ends.
#pragma once

#include "hostd/Access.h"
#include "hostd/Config.h"
#include "hostd/Devices.h"
#include "hostd/HostedNetwork.h"
#include "hostd/LinkMonitor.h"
#include "hostd/RfkillMonitor.h"
#include "hostd/Sharing.h"

#include <chrono>
#include <list>
#include <set>
#include <string>
#include <sys/types.h>

namespace pondwick::hostd {

class Server {
public:
    Server(const Config& config, const Access& access, HostedNetwork& network, Sharing& sharing,
           Devices& devices);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Takes the socket systemd passed (LISTEN_PID/LISTEN_FDS, descriptor 3), or binds the configured path
    // (its folder 0755, the socket 0660 root:group). False with `error` set when it cannot.
    bool Listen(std::string& error);
    // Serves until Stop. Blocks.
    void Run();
    // Safe from a signal handler.
    void Stop();
    // Sends an event to every attached connection.
    void Broadcast(const std::string& message);

private:
    struct Connection {
        int fd = -1;
        uid_t uid = 0;
        bool attached = false;
        bool broken = false;
    };
    void Accept();
    // Sends the one reply a refused connection gets, and closes it.
    static void Refuse(int fd, const std::string& reply);
    std::size_t ConnectionsOf(uid_t uid) const;
    // Not while accepting fails for want of descriptors: the connection stays queued, and polling the
    // listener again at once would only spin.
    bool Accepting() const;
    void CloseBroken();
    void Serve(Connection& connection, short events);
    static void Send(Connection& connection, const std::string& message);

    const Config& m_config;
    const Access& m_access;
    HostedNetwork& m_network;
    Sharing& m_sharing;
    Devices& m_devices;
    LinkMonitor m_links;
    RfkillMonitor m_rfkill;
    int m_listenFd = -1;
    bool m_boundPath = false;
    int m_wake[2] = {-1, -1};
    std::list<Connection> m_connections;
    HotspotOwner m_owner;
    // The users whose refusal for having too many connections is logged already, and whether the refusal of
    // any at all is: each is said once until a connection closes.
    std::set<uid_t> m_refusedUids;
    bool m_refusingAll = false;
    bool m_acceptPaused = false;
    std::chrono::steady_clock::time_point m_resumeAccepting;
};

} // namespace pondwick::hostd
