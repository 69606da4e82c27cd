/*
 * Runs eight threads that each reverse-look up their own address 500 times through gethostbyaddr,
 * using a source that names any address after its last byte. Each thread counts results that are
 * missing or carry a different name in its own Worker. The main thread installs a new source while
 * the lookups run and reads the counts only after joining every thread.
 */
#include "platform/net/hostnames.h"
#include "platform/net/sockets.h"
#include "platform/os/thread.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

class NumberedNames final : public pondwick::net::HostNameSource {
public:
    bool LookUp(const BYTE (&address)[4], std::string* name) override {
        *name = "host-" + std::to_string(address[3]);
        return true;
    }
};

// One per thread; only that thread writes mismatches, and only until it is joined.
struct Worker {
    BYTE last;
    int mismatches = 0;
};

DWORD LookUpRepeatedly(LPVOID parameter) {
    auto* worker = static_cast<Worker*>(parameter);
    const std::string expected = "host-" + std::to_string(worker->last);
    const BYTE address[4] = {192, 168, 137, worker->last};
    for (int i = 0; i < 500; ++i) {
        const HOSTENT* host = gethostbyaddr(reinterpret_cast<const char*>(address), 4, AF_INET);
        // Another thread's lookup must never overwrite this thread's result.
        if (host == nullptr || expected != host->h_name) {
            ++worker->mismatches;
        }
    }
    return 0;
}

TEST(SocketsThreads, EachThreadKeepsItsOwnLookupResult) {
    WSADATA data{};
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 0), &data), 0);
    pondwick::net::SetHostNameSource(std::make_shared<NumberedNames>());

    std::vector<Worker> workers;
    // All workers are added before any thread starts, so the vector never reallocates under the
    // pointers the threads hold.
    for (BYTE last = 1; last <= 8; ++last) {
        workers.push_back({last});
    }
    std::vector<HANDLE> threads;
    for (Worker& worker : workers) {
        threads.push_back(CreateThread(nullptr, 0, LookUpRepeatedly, &worker, 0, nullptr));
        ASSERT_NE(threads.back(), nullptr);
    }
    // Replacing the source while lookups run leaves them with the one they started with.
    pondwick::net::SetHostNameSource(std::make_shared<NumberedNames>());
    for (HANDLE thread : threads) {
        EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
        CloseHandle(thread);
    }
    for (const Worker& worker : workers) {
        EXPECT_EQ(worker.mismatches, 0) << static_cast<int>(worker.last);
    }
    pondwick::net::SetHostNameSource(nullptr);
    EXPECT_EQ(WSACleanup(), 0);
}

} // namespace
