// The manager's notification handlers when a list node cannot be allocated. They run on the wireless
// service's thread, where an escaping exception would end the process.
#include "HostedNetworkFixture.h"
#include "core/WlanStation.h"
#include "platform/win/errors.h"
#include "wlan/WlanHostedNetwork.h"

#include <cstdlib>
#include <cstring>
#include <new>

// Every throwing allocation of this binary passes through here, so a test can make the next one on its own
// thread fail. Non-throwing allocations are never failed: they have their own, tested, fallback.
namespace {
thread_local int t_failNextThrowingNew = 0;
}

void* operator new(std::size_t size) {
    if (t_failNextThrowingNew > 0) {
        --t_failNextThrowingNew;
        throw std::bad_alloc();
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}
// Kept out of line, as an inlined free() of a block from operator new draws a false mismatch warning.
[[gnu::noinline]] void operator delete(void* block) noexcept {
    std::free(block);
}
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
[[gnu::noinline]] void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}

namespace {

// Counts without allocating, so that an armed failure can only hit the manager.
class CountingSink final : public CHostedNetworkNotificationSink {
public:
    void NotifyNetworkStarted() override { ++started; }
    void NotifyNetworkStopped() override { ++stopped; }
    void NotifyNetworkUnavailable() override {}
    void NotifyNetworkAvailable() override {}
    void NotifyStationJoined(CWlanStation*) override { ++joined; }
    void NotifyStationLeft(CWlanStation* station) override { left[leftCount++] = station->m_MacAddress[5]; }

    int started = 0;
    int stopped = 0;
    int joined = 0;
    BYTE left[8] = {};
    int leftCount = 0;
};

void SendStateChange(CWlanHostedNetwork& manager, WLAN_HOSTED_NETWORK_STATE oldState,
                     WLAN_HOSTED_NETWORK_STATE newState) {
    WLAN_HOSTED_NETWORK_STATE_CHANGE change{oldState, newState, wlan_hosted_network_reason_success};
    WLAN_NOTIFICATION_DATA data = NotificationData(WLAN_NOTIFICATION_SOURCE_HNWK,
                                                   wlan_hosted_network_state_change, sizeof change, &change);
    CWlanHostedNetwork::OnWlanNotification(&data, &manager);
}

void SendJoin(CWlanHostedNetwork& manager, BYTE last) {
    WLAN_HOSTED_NETWORK_DATA_PEER_STATE_CHANGE change{};
    const BYTE mac[6] = {0x02, 0, 0, 0, 0, last};
    std::memcpy(change.NewState.PeerMacAddress, mac, 6);
    change.NewState.PeerAuthState = wlan_hosted_network_peer_state_authenticated;
    WLAN_NOTIFICATION_DATA data = NotificationData(
        WLAN_NOTIFICATION_SOURCE_HNWK, wlan_hosted_network_peer_state_change, sizeof change, &change);
    CWlanHostedNetwork::OnWlanNotification(&data, &manager);
}

TEST_F(HostedNetworkTest, AJoinWhoseTableNodeCannotBeAllocatedIsDroppedLikeAFailedStation) {
    CWlanHostedNetwork manager;
    ASSERT_EQ(manager.Open(), S_OK);
    CountingSink sink;
    ASSERT_EQ(manager.AttachSink(&sink), S_OK);
    SendStateChange(manager, wlan_hosted_network_idle, wlan_hosted_network_active);

    t_failNextThrowingNew = 1;
    EXPECT_NO_THROW(SendJoin(manager, 1));
    t_failNextThrowingNew = 0;
    EXPECT_EQ(sink.joined, 0) << "a peer that is not listed must not be reported";

    // The manager goes on: the next peer is listed and reported, and the lost one never shows up.
    SendJoin(manager, 2);
    SendStateChange(manager, wlan_hosted_network_active, wlan_hosted_network_idle);
    EXPECT_EQ(sink.joined, 1);
    ASSERT_EQ(sink.leftCount, 1);
    EXPECT_EQ(sink.left[0], 2);
    EXPECT_EQ(sink.stopped, 1);
    manager.DetachSink();
}

TEST_F(HostedNetworkTest, StoppingNeedsNoAllocationToReportEveryStation) {
    CWlanHostedNetwork manager;
    ASSERT_EQ(manager.Open(), S_OK);
    CountingSink sink;
    ASSERT_EQ(manager.AttachSink(&sink), S_OK);
    SendStateChange(manager, wlan_hosted_network_idle, wlan_hosted_network_active);
    for (BYTE last = 1; last <= 3; ++last) {
        SendJoin(manager, last);
    }

    t_failNextThrowingNew = 1;
    EXPECT_NO_THROW(SendStateChange(manager, wlan_hosted_network_active, wlan_hosted_network_idle));
    t_failNextThrowingNew = 0;
    ASSERT_EQ(sink.leftCount, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sink.left[i], i + 1) << "in join order";
    }
    EXPECT_EQ(sink.stopped, 1);
    bool started = true;
    EXPECT_EQ(manager.QueryStarted(started), S_OK);
    EXPECT_FALSE(started);
    manager.DetachSink();
}

} // namespace
