// A small service of the socket protocol inside the test process: it answers every request from a table
// the test gives, on a thread of its own, and can refuse every peer as the machine's service refuses one
// outside its group.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeService {
public:
    enum class Peers { Served, Refused };
    // The reply to one request; the service records every request it was sent.
    using Answer = std::function<std::string(const std::string& request)>;

    FakeService(Answer answer, Peers peers = Peers::Served);
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    const std::string& SocketPath() const { return m_socketPath; }
    std::vector<std::string> Requests();

private:
    void Serve();

    const Answer m_answer;
    const Peers m_peers;
    std::filesystem::path m_dir;
    std::string m_socketPath;
    int m_listen = -1;
    int m_stop[2] = {-1, -1};
    std::mutex m_mutex;
    std::vector<std::string> m_requests; // guarded by m_mutex
    std::thread m_thread;
};

// A folder of its own for a test, removed with it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};
