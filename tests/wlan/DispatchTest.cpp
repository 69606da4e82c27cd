/*
 * Hand-built hosted-network notification records are fed straight into
 * CWlanHostedNetwork::OnWlanNotification on the test thread, and the tests check which sink calls
 * follow and whether the manager then reports itself started. StateChange and Peer copy the
 * Windows structures into byte vectors of a chosen length, so both correct and wrong sizes can be
 * sent. Send wraps a record in WLAN_NOTIFICATION_DATA. Each case opens a fresh manager, attaches a
 * RecordingSink, sends its records in order and compares the recorded calls. StationsTold reads
 * the manager's station table by attaching a short-lived probe sink.
 */
#include "HostedNetworkFixture.h"
#include "RecordingSink.h"
#include "platform/os/sync.h"
#include "platform/win/errors.h"
#include "wlan/WlanHostedNetwork.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// One notification record, built byte by byte so that wrong sizes can be sent too.
struct Record {
    // The hosted-network source is the default. Cases that set another source value show that such
    // records produce no call.
    DWORD source = WLAN_NOTIFICATION_SOURCE_HNWK;
    DWORD code = 0;
    std::vector<BYTE> data;
};

// The default of 12 bytes is the only state-change size that produces a call: the 11-, 13- and
// 0-byte cases produce none. Only min(size, sizeof change) bytes are copied, so a longer record is
// zero-padded. The size-0 case is skipped because the empty vector's data pointer may be null.
Record StateChange(DWORD oldState, DWORD newState, std::size_t size = 12) {
    WLAN_HOSTED_NETWORK_STATE_CHANGE change{static_cast<WLAN_HOSTED_NETWORK_STATE>(oldState),
                                            static_cast<WLAN_HOSTED_NETWORK_STATE>(newState),
                                            wlan_hosted_network_reason_success};
    Record record{WLAN_NOTIFICATION_SOURCE_HNWK, wlan_hosted_network_state_change,
                  std::vector<BYTE>(size, 0)};
    if (size > 0) {
        std::memcpy(record.data.data(), &change, std::min(size, sizeof change));
    }
    return record;
}

// Builds a peer change for the address 02-00-00-00-00-last; for example, last = 1 is recorded as
// "joined 02-00-00-00-00-01". Records of 27 or 29 bytes, rather than the default 28, produce no
// station call.
Record Peer(BYTE last, DWORD auth, std::size_t size = 28) {
    WLAN_HOSTED_NETWORK_DATA_PEER_STATE_CHANGE change{};
    const BYTE mac[6] = {0x02, 0, 0, 0, 0, last};
    std::memcpy(change.NewState.PeerMacAddress, mac, 6);
    change.NewState.PeerAuthState = static_cast<WLAN_HOSTED_NETWORK_PEER_AUTH_STATE>(auth);
    Record record{WLAN_NOTIFICATION_SOURCE_HNWK, wlan_hosted_network_peer_state_change,
                  std::vector<BYTE>(size, 0)};
    std::memcpy(record.data.data(), &change, std::min(size, sizeof change));
    return record;
}

// Short names keep the case table readable. A peer change whose new state is kOut (invalid) is
// reported as a leave.
constexpr DWORD U = wlan_hosted_network_unavailable;
constexpr DWORD I = wlan_hosted_network_idle;
constexpr DWORD A = wlan_hosted_network_active;
constexpr DWORD kIn = wlan_hosted_network_peer_state_authenticated;
constexpr DWORD kOut = wlan_hosted_network_peer_state_invalid;

// The static callback is invoked directly, with the manager as its context. Dispatch therefore
// happens on the test thread, and the sink's calls can be checked as soon as Send returns, without
// waiting.
void Send(CWlanHostedNetwork& manager, Record record) {
    WLAN_NOTIFICATION_DATA data =
        NotificationData(record.source, record.code, static_cast<DWORD>(record.data.size()),
                         record.data.empty() ? nullptr : record.data.data());
    CWlanHostedNetwork::OnWlanNotification(&data, &manager);
}

// The stations a newly registered sink is told about (only while the network is active).
std::vector<std::string> StationsTold(CWlanHostedNetwork& manager) {
    // The probe is detached as soon as it has been attached, so the only calls it records are the
    // ones AttachSink made when reporting the current table.
    RecordingSink probe;
    EXPECT_EQ(manager.AttachSink(&probe), S_OK);
    manager.DetachSink();
    return probe.Calls();
}

// For example, in "the reported old state decides" the manager is idle after Open, yet a record
// reporting active to idle still produces "stopped".
TEST_F(HostedNetworkTest, DispatchFollowsTheReportedTransitions) {
    static const struct {
        const char* what;
        std::vector<Record> records;
        std::vector<std::string> calls;
        bool startedAfter;
    } kCases[] = {
        {"state change of 11 bytes", {StateChange(I, A, 11)}, {}, false},
        {"state change of 13 bytes", {StateChange(I, A, 13)}, {}, false},
        {"state change without data", {StateChange(I, A, 0)}, {}, false},
        {"peer change of 27 bytes", {StateChange(I, A), Peer(1, kIn, 27)}, {"started"}, true},
        {"peer change of 29 bytes", {StateChange(I, A), Peer(1, kIn, 29)}, {"started"}, true},
        {"another source",
         {Record{0x08, wlan_hosted_network_state_change, StateChange(I, A).data}},
         {},
         false},
        {"radio state change",
         {Record{0x80, wlan_hosted_network_radio_state_change, std::vector<BYTE>(12)}},
         {},
         false},
        {"an unknown new state", {StateChange(I, 7)}, {}, false},
        {"an unknown peer state", {StateChange(I, A), Peer(1, 2)}, {"started"}, true},
        {"idle to idle", {StateChange(I, I)}, {"available"}, false},
        {"unavailable to idle", {StateChange(U, I)}, {"available"}, false},
        {"idle to unavailable", {StateChange(I, U)}, {"unavailable"}, false},
        {"active to idle with three stations",
         {StateChange(I, A), Peer(1, kIn), Peer(2, kIn), Peer(3, kIn), StateChange(A, I)},
         {"started", "joined 02-00-00-00-00-01", "joined 02-00-00-00-00-02", "joined 02-00-00-00-00-03",
          "left 02-00-00-00-00-01", "left 02-00-00-00-00-02", "left 02-00-00-00-00-03", "stopped"},
         false},
        {"active to unavailable",
         {StateChange(I, A), StateChange(A, U)},
         {"started", "stopped", "unavailable"},
         false},
        {"the reported old state decides, not the cached one", {StateChange(A, I)}, {"stopped"}, false},
        {"a leave for an unknown address",
         {StateChange(I, A), Peer(1, kIn), Peer(9, kOut)},
         {"started", "joined 02-00-00-00-00-01"},
         true},
        {"peers outside the active state",
         {Peer(4, kIn), Peer(4, kOut)},
         {"joined 02-00-00-00-00-04", "left 02-00-00-00-00-04"},
         false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        CWlanHostedNetwork manager;
        ASSERT_EQ(manager.Open(), S_OK); // idle
        RecordingSink sink;
        ASSERT_EQ(manager.AttachSink(&sink), S_OK);
        for (const Record& record : c.records) {
            Send(manager, record);
        }
        EXPECT_EQ(sink.Calls(), c.calls);
        // The flag starts at the opposite of the expected value, so the check fails if
        // QueryStarted leaves it unchanged.
        bool started = !c.startedAfter;
        EXPECT_EQ(manager.QueryStarted(started), S_OK);
        EXPECT_EQ(started, c.startedAfter);
        manager.DetachSink();
    }
}

TEST_F(HostedNetworkTest, NullRecordsAndContextsAreIgnored) {
    CWlanHostedNetwork manager;
    ASSERT_EQ(manager.Open(), S_OK);
    RecordingSink sink;
    ASSERT_EQ(manager.AttachSink(&sink), S_OK);
    // A null record and a null context must each return without calling the sink. The second call
    // carries a valid 12-byte idle-to-active record, so only the missing context can be what stops
    // it.
    CWlanHostedNetwork::OnWlanNotification(nullptr, &manager);
    Record record = StateChange(I, A);
    WLAN_NOTIFICATION_DATA data = NotificationData(record.source, record.code, 12, record.data.data());
    CWlanHostedNetwork::OnWlanNotification(&data, nullptr);
    EXPECT_TRUE(sink.Calls().empty());
    manager.DetachSink();
}

TEST_F(HostedNetworkTest, TheTableEmptiesWhenTheNetworkStops) {
    CWlanHostedNetwork manager;
    ASSERT_EQ(manager.Open(), S_OK);
    for (const Record& record :
         {StateChange(I, A), Peer(1, kIn), Peer(2, kIn), StateChange(A, I), StateChange(I, A)}) {
        Send(manager, record);
    }
    EXPECT_TRUE(StationsTold(manager).empty());
}

TEST_F(HostedNetworkTest, DuplicateAddressesStayTwiceAndTheFirstJoinedLeavesFirst) {
    CWlanHostedNetwork manager;
    ASSERT_EQ(manager.Open(), S_OK);
    RecordingSink sink;
    ASSERT_EQ(manager.AttachSink(&sink), S_OK);
    // Two joins from the same address followed by one leave give the sink three station calls, and
    // leave one entry in the table.
    for (const Record& record : {StateChange(I, A), Peer(1, kIn), Peer(1, kIn), Peer(1, kOut)}) {
        Send(manager, record);
    }
    const std::vector<const CWlanStation*> stations = sink.Stations();
    ASSERT_EQ(stations.size(), 3u);
    EXPECT_EQ(stations[2], stations[0]); // the leave took the one that joined first
    manager.DetachSink();
    // The station still listed is the second one to join, reported once.
    EXPECT_EQ(StationsTold(manager), std::vector<std::string>{"joined 02-00-00-00-00-01"});
}

TEST_F(HostedNetworkTest, WithoutASinkStateAndTableStillFollow) {
    CWlanHostedNetwork manager;
    ASSERT_EQ(manager.Open(), S_OK);
    // No sink is attached, but the table still follows joins and leaves. After station 2 leaves,
    // stations 1 and 3 remain, in the order they joined.
    for (const Record& record :
         {StateChange(I, A), Peer(1, kIn), Peer(2, kIn), Peer(3, kIn), Peer(2, kOut)}) {
        Send(manager, record);
    }
    EXPECT_EQ(StationsTold(manager),
              (std::vector<std::string>{"joined 02-00-00-00-00-01", "joined 02-00-00-00-00-03"}));
    Send(manager, StateChange(A, I)); // releases the stations silently
    // The flag starts at true, so a result of false can only come from QueryStarted.
    bool started = true;
    EXPECT_EQ(manager.QueryStarted(started), S_OK);
    EXPECT_FALSE(started);
}

} // namespace
