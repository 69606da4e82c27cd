// hostapd's stations and events as the service reads them, against a fake hostapd control socket.
#include "hostd/HostapdControl.h"
#include "hostd/HostapdMessages.h"
#include "hostd/StationTable.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace pondwick::hostd {
namespace {

// Tests how the service walks hostapd's station list, receives hostapd's events and keeps its own
// station table. hostapd is played by FakeHostapd, which serves a datagram Unix socket inside a
// temporary directory. Each test builds a FakeHostapd first, then opens a HostapdControl on its
// Path and Dir and drives requests through it. The fake's thread records and answers every request
// under one mutex, so the test can set up events or a leaving station and read Requests while that
// thread is still serving. Address and Text give the same station as bytes and as lower-case colon
// text. The fake matches STA-NEXT arguments against Text, so the two helpers must agree.
StationAddress Address(BYTE last) {
    return {0x02, 0xaa, 0x00, 0x00, 0x00, last};
}

std::string Text(BYTE last) {
    char text[18];
    // The 18-byte buffer holds exactly 17 characters plus the terminator. For example, last 0x0b
    // gives 02:aa:00:00:00:0b.
    std::snprintf(text, sizeof text, "02:aa:00:00:00:%02x", last);
    return text;
}

sockaddr_un UnixAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies path.size() + 1 bytes so that the terminator comes along; the path must fit in
    // sun_path.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// hostapd's control socket as far as the service uses it. Its thread answers until the test ends it.
class FakeHostapd {
public:
    // One listed station: the last byte of its address, and whether its flags line carries
    // [AUTHORIZED].
    struct Station {
        BYTE last;
        bool authorized;
    };

    // mkdtemp rewrites pattern in place, and m_dir keeps a copy of it. The socket is bound before
    // the thread starts, so a client that opens as soon as the constructor returns finds the path
    // ready, and Serve never reads an unset m_fd.
    explicit FakeHostapd(std::vector<Station> stations) : m_stations(std::move(stations)) {
        char pattern[] = "/tmp/pondwick-fake-hostapd.XXXXXX";
        m_dir = mkdtemp(pattern);
        m_path = m_dir + "/hs0";
        m_fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = UnixAddress(m_path);
        EXPECT_EQ(bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        m_thread = std::thread([this] { Serve(); });
    }
    // Serve blocks in recvfrom, so QUIT is sent from a fresh socket to wake it. Only after join
    // are m_fd closed and the directory removed, so the thread never reads from a closed
    // descriptor.
    ~FakeHostapd() {
        const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = UnixAddress(m_path);
        sendto(fd, "QUIT", 4, 0, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        close(fd);
        m_thread.join();
        close(m_fd);
        std::filesystem::remove_all(m_dir);
    }
    FakeHostapd(const FakeHostapd&) = delete;
    FakeHostapd& operator=(const FakeHostapd&) = delete;

    const std::string& Path() const { return m_path; }
    const std::string& Dir() const { return m_dir; }
    // The station that leaves hostapd right after it is listed, once: a walk that stood on it loses its
    // place.
    void LeaveAfterListing(BYTE last) {
        const std::lock_guard lock(m_mutex);
        m_leaving = last;
    }
    // Events sent ahead of the next reply.
    void EventsBeforeReply(std::vector<std::string> events) {
        const std::lock_guard lock(m_mutex);
        m_events = std::move(events);
    }
    // Returns a copy taken under the lock, so it can be read while the thread still serves. QUIT
    // is never recorded.
    std::vector<std::string> Requests() {
        const std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    // Builds a reply the way hostapd prints one: the address line, then the flags with
    // [AUTHORIZED] only for authorized stations. For example, {2, false} gives 02:aa:00:00:00:02
    // and then flags=[AUTH][ASSOC][WMM].
    std::string Block(std::size_t index) const {
        const Station& station = m_stations[index];
        return Text(station.last) + "\nflags=[AUTH][ASSOC]" + (station.authorized ? "[AUTHORIZED]" : "") +
               "[WMM]\naid=1\nconnected_time=3\n";
    }

    // ATTACH and DETACH get OK. STA-FIRST gets the first block, or an empty reply when no station
    // is listed. STA-NEXT <address> gets the block after that address, an empty reply after the
    // last one, and FAIL once the address is no longer listed. Anything else gets UNKNOWN COMMAND.
    std::string Answer(const std::string& request) {
        if (request == "ATTACH" || request == "DETACH") {
            return "OK\n";
        }
        if (request == "STA-FIRST") {
            return m_stations.empty() ? "" : Listed(0);
        }
        // rfind at position 0 is a prefix test. substr(9) skips the nine characters of "STA-NEXT "
        // to reach the address.
        if (request.rfind("STA-NEXT ", 0) == 0) {
            for (std::size_t i = 0; i < m_stations.size(); ++i) {
                if (Text(m_stations[i].last) == request.substr(9)) {
                    return i + 1 < m_stations.size() ? Listed(i + 1) : "";
                }
            }
            // Reached when Listed has already erased the named station.
            return "FAIL\n";
        }
        return "UNKNOWN COMMAND\n";
    }

    // The block is built before the erase, so the leaving station is still reported this once.
    // After that, a STA-NEXT naming it gets FAIL. Resetting m_leaving makes only one station
    // leave. For example, with stations 1, 2, 3 and 2 leaving: STA-NEXT for 1 returns 2's block
    // and drops 2, and STA-NEXT for 2 then answers FAIL.
    std::string Listed(std::size_t index) {
        std::string block = Block(index);
        if (m_leaving && *m_leaving == m_stations[index].last) {
            m_stations.erase(m_stations.begin() + static_cast<std::ptrdiff_t>(index));
            m_leaving.reset();
        }
        return block;
    }

    void Serve() {
        for (;;) {
            char buffer[4096];
            sockaddr_un from{};
            socklen_t length = sizeof from;
            const ssize_t n =
                recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
            // A failed receive is retried rather than ending the thread; only QUIT stops it.
            if (n < 0) {
                continue;
            }
            const std::string request(buffer, static_cast<std::size_t>(n));
            if (request == "QUIT") {
                return;
            }
            // One lock covers the events, the recorded request and the answer. A call to
            // EventsBeforeReply or LeaveAfterListing therefore lands wholly before or wholly after
            // a given request.
            const std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
            // Queued events go to the same sender ahead of the reply. They are then cleared, so
            // they precede only this one reply.
            for (const std::string& event : m_events) {
                sendto(m_fd, event.data(), event.size(), 0, reinterpret_cast<const sockaddr*>(&from), length);
            }
            m_events.clear();
            const std::string reply = Answer(request);
            sendto(m_fd, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&from), length);
        }
    }

    std::mutex m_mutex;
    std::vector<Station> m_stations;
    std::optional<BYTE> m_leaving;
    std::vector<std::string> m_events;
    std::vector<std::string> m_requests;
    std::string m_dir;
    std::string m_path;
    int m_fd = -1;
    std::thread m_thread;
};

// Keeps the addresses of authorized replies in listed order, which the expected vectors rely on.
std::vector<StationAddress> Authorized(const std::vector<StationReply>& stations) {
    std::vector<StationAddress> addresses;
    for (const StationReply& station : stations) {
        if (station.authorized) {
            addresses.push_back(station.address);
        }
    }
    return addresses;
}

TEST(HostapdStations, AreWalkedOneByOneAndOnlyAuthorizedOnesCount) {
    struct Case {
        const char* what;
        std::vector<FakeHostapd::Station> stations;
        std::optional<BYTE> leaving;
        std::vector<StationAddress> expected;
    };
    // In both leaving cases station 2 is authorized, yet it must not be counted. The stations
    // after it must still be counted, so from 1, 2, 3 with 2 leaving the walk must give 1 and 3.
    const std::vector<Case> cases = {
        {"none", {}, {}, {}},
        {"three, one still in its handshake",
         {{1, true}, {2, false}, {3, true}},
         {},
         {Address(1), Address(3)}},
        {"one leaves while the walk stands on it",
         {{1, true}, {2, true}, {3, true}},
         2,
         {Address(1), Address(3)}},
        {"the last one leaves as it is listed", {{1, true}, {2, true}}, 2, {Address(1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHostapd hostapd(c.stations);
        if (c.leaving) {
            hostapd.LeaveAfterListing(*c.leaving);
        }
        HostapdControl control;
        ASSERT_TRUE(control.Open(hostapd.Path(), hostapd.Dir()));
        const auto stations = control.Stations();
        ASSERT_TRUE(stations.has_value());
        EXPECT_EQ(Authorized(*stations), c.expected);
        // Every recorded request must be a STA-FIRST or a STA-NEXT: the walk may repeat them but
        // sends nothing else.
        for (const std::string& request : hostapd.Requests()) {
            EXPECT_TRUE(request == "STA-FIRST" || request.rfind("STA-NEXT ", 0) == 0) << request;
        }
    }
}

TEST(HostapdStations, NoAnswerIsNoList) {
    FakeHostapd hostapd({{1, true}});
    HostapdControl control;
    ASSERT_TRUE(control.Open(hostapd.Path(), hostapd.Dir()));
    control.Close();
    // After Close, Stations with an argument of 50 must give no list at all rather than an empty
    // one.
    EXPECT_FALSE(control.Stations(50).has_value());
}

TEST(HostapdControl, KeepsTheEventsThatComeAheadOfAReply) {
    FakeHostapd hostapd({});
    HostapdControl events;
    ASSERT_TRUE(events.Open(hostapd.Path(), hostapd.Dir()));
    // Only the second event ends in a newline. Both must come back without one, and both reach the
    // socket before the OK that answers ATTACH.
    hostapd.EventsBeforeReply({"<3>AP-STA-CONNECTED " + Text(7), "<3>AP-STA-DISCONNECTED " + Text(7) + "\n"});
    ASSERT_TRUE(events.Attach());
    std::string event;
    ASSERT_TRUE(events.ReceiveEvent(event));
    EXPECT_EQ(event, "<3>AP-STA-CONNECTED " + Text(7));
    ASSERT_TRUE(events.ReceiveEvent(event));
    EXPECT_EQ(event, "<3>AP-STA-DISCONNECTED " + Text(7));
    // Nothing more is queued, so a third ReceiveEvent must fail.
    EXPECT_FALSE(events.ReceiveEvent(event));
}

TEST(HostapdMessages, EventsAndStationBlocks) {
    // Upper-case hex still parses to the bytes of Address(1), and text after the address is
    // ignored.
    const auto connected = ParseHostapdEvent("<3>AP-STA-CONNECTED 02:AA:00:00:00:01 keyid=x");
    ASSERT_TRUE(connected);
    EXPECT_EQ(connected->name, "AP-STA-CONNECTED");
    EXPECT_EQ(connected->station, Address(1));
    const auto disabled = ParseHostapdEvent("<3>AP-DISABLED ");
    ASSERT_TRUE(disabled);
    EXPECT_EQ(disabled->name, "AP-DISABLED");
    EXPECT_FALSE(disabled->station);
    // An empty line, an incomplete <n> prefix, a bare OK or an event name without its prefix is
    // not an event.
    for (const char* notEvent : {"", "<", "<3", "OK", "AP-STA-CONNECTED 02:aa:00:00:00:01"}) {
        EXPECT_FALSE(ParseHostapdEvent(notEvent)) << notEvent;
    }

    const auto block = ParseStationReply(Text(9) + "\nflags=[AUTH][ASSOC][AUTHORIZED]\n");
    ASSERT_TRUE(block);
    EXPECT_EQ(block->address, Address(9));
    EXPECT_TRUE(block->authorized);
    // [AUTHORIZED] counts only on the flags line, not under another key.
    EXPECT_FALSE(ParseStationReply(Text(9) + "\nflags=[AUTH][ASSOC]\nx=[AUTHORIZED]\n")->authorized);
    // The last entry has a one-digit final byte, so its address is refused.
    for (const char* notBlock : {"", "FAIL\n", "UNKNOWN COMMAND\n", "02:aa:00:00:00:0\nflags=[AUTHORIZED]"}) {
        EXPECT_FALSE(ParseStationReply(notBlock)) << notBlock;
    }
}

// Resync must report only joins and leaves against the table's current members, in the order the
// cases give, and must update the table. A second Resync with the same list is therefore empty. A
// repeated present address joins once.
TEST(StationTable, ResyncTellsOnlyTheDifference) {
    struct Case {
        const char* what;
        std::vector<BYTE> before;
        std::vector<BYTE> present;
        std::vector<std::pair<BYTE, bool>> changes;
    };
    const std::vector<Case> cases = {
        {"the same", {1, 2}, {2, 1}, {}},
        {"one missed leave and one missed join", {1, 2}, {2, 3}, {{1, false}, {3, true}}},
        {"all gone", {1, 2}, {}, {{1, false}, {2, false}}},
        {"a repeat counts once", {}, {4, 4}, {{4, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StationTable table;
        for (const BYTE last : c.before) {
            table.Join(Address(last));
        }
        std::vector<StationAddress> present;
        for (const BYTE last : c.present) {
            present.push_back(Address(last));
        }
        std::vector<std::pair<BYTE, bool>> changes;
        for (const auto& change : table.Resync(present)) {
            // Only the last address byte is kept, since it is the only byte that differs between
            // these addresses.
            changes.emplace_back(change.address[5], change.joined);
        }
        EXPECT_EQ(changes, c.changes);
        EXPECT_TRUE(table.Resync(present).empty());
    }
}

} // namespace
} // namespace pondwick::hostd
