/*
 * Helpers through which the resilience tests reach the real service over its socket.
 * ServiceRequest opens a new connection for each request, and ServiceSnapshot joins two replies
 * into one text that tests can compare. ServicePid asks the kernel for the listening process.
 * KillService and ShutDownService end the service, then wait until its lock file is no longer
 * held. ServiceStartBlocked keeps a directory where the socket belongs for as long as it exists.
 */
#include "RealService.h"

#include "sim/common/SimPaths.h"
#include "sim/wlan/SimClient.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace pondwick::test {

namespace {

// Polls the service's lock file: an outside process gives no event to wait for, so a deadline bounds it.
bool FolderReleased(const std::string& dir) {
    // No lock file means no service holds it; O_NOFOLLOW refuses a symbolic link at that name.
    const int lock = open((dir + "/wlansvc.lock").c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (lock < 0) {
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool released = false;
    // A shared lock is granted only once no exclusive lock is held. When the deadline ends the
    // loop, released keeps the result of the last attempt.
    while (!(released = flock(lock, LOCK_SH | LOCK_NB) == 0) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    close(lock);
    return released;
}

} // namespace

std::string ServiceRequest(const std::string& command) {
    sim::SimClient client;
    std::string reply;
    if (client.Connect(sim::ServiceSocketPath()) != 0 || client.Request(command, reply) != 0) {
        // A failure to connect or to get a reply gives an empty string, which callers take to mean
        // no service.
        return {};
    }
    return reply;
}

std::string ServiceSnapshot() {
    return ServiceRequest("STATUS") + "\n" + ServiceRequest("QUERY_KEY");
}

pid_t ServicePid() {
    const std::string path = sim::ServiceSocketPath();
    sockaddr_un address{};
    // The path needs room for its terminator in sun_path.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return 0;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    ucred peer{};
    socklen_t length = sizeof peer;
    const bool ok = fd >= 0 &&
                    connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                    getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0;
    if (fd >= 0) {
        close(fd);
    }
    return ok ? peer.pid : 0;
}

bool KillService(pid_t pid) {
    // A pid of 0 or less is refused because kill would then signal whole process groups.
    if (pid <= 0 || kill(pid, SIGKILL) != 0) {
        return false;
    }
    return FolderReleased(sim::SimDirectory());
}

void ShutDownService() {
    if (!ServiceRequest("SHUTDOWN").empty()) {
        EXPECT_TRUE(FolderReleased(sim::SimDirectory())) << "the service did not end";
    }
}

ServiceStartBlocked::ServiceStartBlocked() : m_path(sim::ServiceSocketPath()) {
    unlink(m_path.c_str()); // the socket a killed service left behind
    // Binding fails on a path that already exists, so this directory keeps any service from
    // listening there.
    EXPECT_EQ(mkdir(m_path.c_str(), 0700), 0) << std::strerror(errno);
}

ServiceStartBlocked::~ServiceStartBlocked() {
    rmdir(m_path.c_str());
}

} // namespace pondwick::test
