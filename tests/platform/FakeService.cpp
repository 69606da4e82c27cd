/*
 * Fakes the host service for tests. It binds a SOCK_SEQPACKET Unix socket in a fresh temporary
 * folder, and one thread polls a stop pipe, the listener and every accepted peer. Each received
 * packet is one request: it is appended to a mutex-guarded list and answered with PONG for PING,
 * or with the test's Answer otherwise. In Refused mode every new peer gets "FAIL 5" and is closed.
 * The destructor writes to the stop pipe, joins the thread, then closes the descriptors and
 * removes the folder.
 */
#include "FakeService.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pondwick-machine-XXXXXX").string();
    // mkdtemp fills in the X's in place, inside the string's own buffer.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp");
    }
    m_path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

FakeService::FakeService(Answer answer, Peers peers) : m_answer(std::move(answer)), m_peers(peers) {
    std::string pattern = (std::filesystem::temp_directory_path() / "pondwick-fake-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp");
    }
    m_dir = pattern;
    m_socketPath = (m_dir / "hostd.sock").string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, m_socketPath.c_str(), sizeof address.sun_path - 1);
    // SEQPACKET keeps message boundaries, so one recv reads one whole request as long as it fits
    // in the 4096-byte buffer.
    m_listen = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    // Any failure throws before the thread exists, and the destructor does not run for a
    // constructor that threw.
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listen, 16) != 0 || pipe2(m_stop, O_CLOEXEC) != 0) {
        throw std::runtime_error("fake service socket");
    }
    // The thread is started last, so that every field it reads is already set.
    m_thread = std::thread([this] { Serve(); });
}

FakeService::~FakeService() {
    const char byte = 0;
    (void)!write(m_stop[1], &byte, 1);
    m_thread.join();
    close(m_listen);
    close(m_stop[0]);
    close(m_stop[1]);
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

std::vector<std::string> FakeService::Requests() {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void FakeService::Serve() {
    std::vector<int> peers;
    for (;;) {
        // Rebuilt every round: index 0 is the stop pipe, 1 is the listener, and the peers follow
        // in the same order from index 2.
        std::vector<pollfd> entries{{m_stop[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
        for (const int peer : peers) {
            entries.push_back({peer, POLLIN, 0});
        }
        if (poll(entries.data(), entries.size(), -1) < 0) {
            // A failed poll, for example one interrupted by a signal, is simply retried.
            continue;
        }
        if (entries[0].revents != 0) {
            // The stop pipe is checked first, so a stop wins over any pending requests.
            break;
        }
        if (entries[1].revents & POLLIN) {
            const int peer = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer >= 0 && m_peers == Peers::Refused) {
                send(peer, "FAIL 5", 6, MSG_NOSIGNAL);
                close(peer);
            } else if (peer >= 0) {
                peers.push_back(peer);
            }
        }
        for (std::size_t i = 2; i < entries.size(); ++i) {
            if (entries[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = recv(entries[i].fd, buffer, sizeof buffer, 0);
            // 0 means the peer closed and a negative value means an error; either way the peer is
            // dropped. The entries copy keeps this round's indices unchanged.
            if (n <= 0) {
                close(entries[i].fd);
                std::erase(peers, entries[i].fd);
                continue;
            }
            const std::string request(buffer, static_cast<std::size_t>(n));
            {
                std::lock_guard lock(m_mutex);
                m_requests.push_back(request);
            }
            // PING is recorded like any other request but never reaches the test's table.
            const std::string reply = request == "PING" ? std::string("PONG") : m_answer(request);
            send(entries[i].fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        }
    }
    for (const int peer : peers) {
        close(peer);
    }
}
