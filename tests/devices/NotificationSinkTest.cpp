/*
 * Tests the notification sink, which queues hosted-network notifications and posts a message to a
 * window so that the window drains them. The tests check which kind and payload each call queues,
 * how many messages reach the window, and that queued notifications are freed with the sink. The
 * fixture registers a recording target to get a window handle. The global allocation operators are
 * replaced with counting ones, so a leak shows up as a changed count.
 */
#include "core/NotificationSink.h"

#include "clients/WlanDevice.h"
#include "core/WlanStation.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include <gtest/gtest.h>

// Counting every allocation of this binary shows whether destroying a sink frees what it still holds.
namespace {
// Raised for each block these operators hand out and lowered for each non-null block freed, so it
// counts the blocks taken and not yet given back.
std::atomic<long> g_liveAllocations{0};
}

// Every replacement is kept out of line: inlined, the malloc() and free() inside would meet the other side's
// operator new or delete in the optimiser's view (a constructor that throws releases its block with operator
// delete), and it would warn of a mismatch that is not there.
[[gnu::noinline]] void* operator new(std::size_t size) {
    // A request for zero bytes takes one, so malloc gives a distinct non-null block that is
    // counted like any other.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    ++g_liveAllocations;
    return block;
}
// The nothrow form returns null on failure and counts only a block it actually got, so a failed
// allocation leaves the count unchanged.
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr) {
        ++g_liveAllocations;
    }
    return block;
}
[[gnu::noinline]] void operator delete(void* block) noexcept {
    if (block != nullptr) {
        --g_liveAllocations;
        std::free(block);
    }
}
// The sized and nothrow forms forward to the plain delete, so each freed block lowers the count
// exactly once, whichever form gets called.
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}
[[gnu::noinline]] void operator delete(void* block, const std::nothrow_t&) noexcept {
    operator delete(block);
}

namespace {

struct PostedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class RecordingTarget final : public pondwick::ui::MessageTarget {
public:
    // Records every post and reports success, so the sink sees each post as delivered.
    bool Post(UINT message, WPARAM wParam, LPARAM lParam) override {
        std::lock_guard lock(m_mutex);
        m_posted.push_back({message, wParam, lParam});
        return true;
    }
    std::vector<PostedMessage> Posted() {
        std::lock_guard lock(m_mutex);
        return m_posted;
    }

private:
    std::mutex m_mutex;
    std::vector<PostedMessage> m_posted; // guarded by m_mutex
};

class NotificationSinkTest : public testing::Test {
protected:
    // m_target is declared before m_hWnd, so it exists by the time this initializer registers its
    // address. The destructor unregisters before the members are destroyed.
    NotificationSinkTest() : m_hWnd(pondwick::ui::RegisterMessageTarget(&m_target)) {}
    ~NotificationSinkTest() override { pondwick::ui::UnregisterMessageTarget(m_hWnd); }

    // Takes everything queued, as the window's drain does, returning the kinds in order.
    static std::vector<DWORD> Drain(CNotificationSink& sink) {
        std::vector<DWORD> kinds;
        while (CHostedNetworkNotification* notification = sink.GetNextNotification()) {
            kinds.push_back(notification->m_nKind);
            notification->Release();
        }
        return kinds;
    }

    RecordingTarget m_target;
    const HWND m_hWnd;
};

const BYTE kMac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};

TEST_F(NotificationSinkTest, EachOperationQueuesItsKindWithTheRightPayload) {
    static const struct {
        void (*notify)(CNotificationSink&, CWlanStation*);
        DWORD kind;
        bool carriesDevice;
    } kCases[] = {
        {[](CNotificationSink& s, CWlanStation*) { s.NotifyNetworkStarted(); }, HNN_STARTED, false},
        {[](CNotificationSink& s, CWlanStation*) { s.NotifyNetworkStopped(); }, HNN_STOPPED, false},
        {[](CNotificationSink& s, CWlanStation*) { s.NotifyNetworkUnavailable(); }, HNN_NOT_AVAILABLE, false},
        {[](CNotificationSink& s, CWlanStation*) { s.NotifyNetworkAvailable(); }, HNN_AVAILABLE, false},
        {[](CNotificationSink& s, CWlanStation* st) { s.NotifyStationJoined(st); }, HNN_STATION_JOIN, true},
        {[](CNotificationSink& s, CWlanStation* st) { s.NotifyStationLeft(st); }, HNN_STATION_LEAVE, true},
    };
    // One station serves all six cases. The sink is rebuilt for each case, so each case starts
    // with an empty queue.
    auto* station = new CWlanStation(kMac);
    for (const auto& c : kCases) {
        CNotificationSink sink(m_hWnd);
        c.notify(sink, station);
        CHostedNetworkNotification* notification = sink.GetNextNotification();
        ASSERT_NE(notification, nullptr) << c.kind;
        EXPECT_EQ(notification->m_nKind, c.kind);
        if (c.carriesDevice) {
            // Join and leave carry a new device built from the station rather than the station
            // itself. The device shows the address as upper-case hex bytes joined by dashes.
            auto* device = dynamic_cast<CWlanDevice*>(notification->m_pObject);
            ASSERT_NE(device, nullptr) << c.kind;
            EXPECT_EQ(device->m_strMacAddress, TEXT("00-1A-2B-3C-4D-5E"));
            EXPECT_EQ(device->GetRefCount(), 1) << "only the notification holds the device";
            EXPECT_FALSE(device->IsResolverRunning());
        } else {
            EXPECT_EQ(notification->m_pObject, nullptr);
        }
        notification->Release();
        EXPECT_EQ(sink.GetNextNotification(), nullptr);
    }
    EXPECT_EQ(station->GetRefCount(), 1) << "the sink keeps no station";
    station->Release();
}

TEST_F(NotificationSinkTest, ThreeQueuedBeforeTheDrainPostOneMessage) {
    CNotificationSink sink(m_hWnd);
    sink.NotifyNetworkAvailable();
    sink.NotifyNetworkStarted();
    sink.NotifyNetworkStopped();

    const auto posted = m_target.Posted();
    ASSERT_EQ(posted.size(), 1u);
    // One message with zero parameters covers all three notifications. The drain then returns them
    // in the order they were queued.
    EXPECT_EQ(posted[0].message, 0x8001u);
    EXPECT_EQ(posted[0].wParam, 0u);
    EXPECT_EQ(posted[0].lParam, 0);
    EXPECT_EQ(Drain(sink), (std::vector<DWORD>{HNN_AVAILABLE, HNN_STARTED, HNN_STOPPED}));
}

TEST_F(NotificationSinkTest, OneQueuedDuringTheLastDrainPostsASecondMessageThatFindsTheQueueEmpty) {
    CNotificationSink sink(m_hWnd);
    sink.NotifyNetworkStarted();
    sink.NotifyNetworkAvailable();

    std::vector<DWORD> handled;
    while (CHostedNetworkNotification* notification = sink.GetNextNotification()) {
        handled.push_back(notification->m_nKind);
        // At the second notification the queue has just been emptied. The new one therefore
        // arrives at an empty queue and posts a second message, yet this same loop still picks it
        // up before it ends.
        if (handled.size() == 2) {
            // The service reports again while the window handles the last queued notification.
            sink.NotifyNetworkStopped();
        }
        notification->Release();
    }
    EXPECT_EQ(handled, (std::vector<DWORD>{HNN_STARTED, HNN_AVAILABLE, HNN_STOPPED}));
    EXPECT_EQ(m_target.Posted().size(), 2u);
    // The second message's drain finds nothing to do.
    EXPECT_TRUE(Drain(sink).empty());
}

TEST_F(NotificationSinkTest, AJoinAndALeaveForOneAddressCarryTwoDevices) {
    CNotificationSink sink(m_hWnd);
    auto* station = new CWlanStation(kMac);
    sink.NotifyStationJoined(station);
    sink.NotifyStationLeft(station);
    station->Release(); // the devices carry their own copies of the address

    CHostedNetworkNotification* join = sink.GetNextNotification();
    CHostedNetworkNotification* leave = sink.GetNextNotification();
    ASSERT_NE(join, nullptr);
    ASSERT_NE(leave, nullptr);
    auto* joined = dynamic_cast<CWlanDevice*>(join->m_pObject);
    auto* left = dynamic_cast<CWlanDevice*>(leave->m_pObject);
    ASSERT_NE(joined, nullptr);
    ASSERT_NE(left, nullptr);
    EXPECT_NE(joined, left);
    EXPECT_EQ(std::memcmp(joined->m_MacAddress, left->m_MacAddress, 6), 0);
    EXPECT_EQ(joined->m_strMacAddress, left->m_strMacAddress);
    join->Release();
    leave->Release();
}

TEST_F(NotificationSinkTest, DestroyingTheSinkReleasesWhatIsStillQueued) {
    auto* station = new CWlanStation(kMac);
    // The count is taken after the station exists, so only what the sink allocates shows in the
    // difference.
    const long before = g_liveAllocations.load();
    {
        // No window, so that recording the post allocates nothing.
        CNotificationSink sink(nullptr);
        sink.NotifyStationJoined(station);
        sink.NotifyNetworkStarted();
        sink.NotifyStationLeft(station);
        // The queue does allocate, so the equality after the scope shows that what the sink held
        // was freed, not that nothing was ever taken.
        EXPECT_GT(g_liveAllocations.load(), before);
    }
    EXPECT_EQ(g_liveAllocations.load(), before) << "queued notifications or their devices were not freed";
    station->Release();
}

TEST_F(NotificationSinkTest, AnEventOnAnUnregisteredWindowIsStillQueued) {
    // A lost post is not retried; the notification waits for the next drain.
    CNotificationSink sink(nullptr);
    sink.NotifyNetworkStarted();
    EXPECT_TRUE(m_target.Posted().empty());
    EXPECT_EQ(Drain(sink), std::vector<DWORD>{HNN_STARTED});
}

} // namespace
