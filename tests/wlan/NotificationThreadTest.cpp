// The manager against the service's notifications as they really arrive: on the client library's thread.
#include "HostedNetworkFixture.h"
#include "RecordingSink.h"
#include "platform/os/fault.h"
#include "platform/os/sync.h"
#include "platform/win/errors.h"
#include "wlan/WlanHostedNetwork.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

namespace {

// Each case starts the network, lets two clients join, and then ends the network in a different
// way. Notifications arrive on the client library's thread, so the test waits for them with
// WaitFor instead of checking immediately.
TEST_F(HostedNetworkTest, AStartedNetworkReportsItsClientsAndItsEnd) {
    static const struct {
        const char* what;
        // `end` is the action that ends the network, and `tail` lists the calls expected after
        // both leaves. Radio off and disallowed each add "unavailable" after "stopped".
        std::function<void(pondwick::sim::WlanService&, CWlanHostedNetwork&)> end;
        std::vector<std::string> tail;
    } kCases[] = {
        {"stop", [](auto&, CWlanHostedNetwork& m) { EXPECT_EQ(m.StopNetwork(), S_OK); }, {"stopped"}},
        {"force stop",
         [](auto&, CWlanHostedNetwork& m) { EXPECT_EQ(m.ForceStopNetwork(), S_OK); },
         {"stopped"}},
        {"radio off",
         [](pondwick::sim::WlanService& s, auto&) { s.SetRadio(false); },
         {"stopped", "unavailable"}},
        {"disallowed",
         [](pondwick::sim::WlanService& s, auto&) { EXPECT_EQ(s.SetEnabled(false), 0u); },
         {"stopped", "unavailable"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // Every case shares the fixture's service, so it is reset before each case builds a new
        // manager.
        m_service.Reset();
        CWlanHostedNetwork manager;
        ASSERT_EQ(manager.Open(), S_OK);
        RecordingSink sink;
        ASSERT_EQ(manager.AttachSink(&sink), S_OK);
        ASSERT_EQ(manager.StartNetwork(), S_OK);
        // Waits for the "started" call before any client joins.
        sink.WaitFor(1);
        ASSERT_EQ(Join("02:00:00:00:00:01", "192.168.137.10", "alpha"), 0u);
        ASSERT_EQ(Join("02:00:00:00:00:02"), 0u);
        // Waits until three calls have been recorded ("started" and both joins) before the network
        // is ended.
        sink.WaitFor(3);
        c.end(m_service, manager);
        // Leaves are reported in join order before the tail. For radio off this comes to 5 + 2 = 7
        // calls.
        std::vector<std::string> expected{"started", "joined 02-00-00-00-00-01", "joined 02-00-00-00-00-02",
                                          "left 02-00-00-00-00-01", "left 02-00-00-00-00-02"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(sink.WaitFor(expected.size()), expected);
        manager.DetachSink();
    }
}

// Forwards every call to the in-process service, and before the first status query lets a client join: the
// join notification is then on its way while the status already lists the client.
class JoinBeforeStatusBackend final : public pondwick::wlansvc::Backend {
public:
    // This backend wraps another one. The function given here runs once, just before the first
    // status query of any session it opens.
    JoinBeforeStatusBackend(pondwick::wlansvc::Backend& inner, std::function<void()> beforeStatus)
        : m_inner(inner), m_beforeStatus(std::move(beforeStatus)) {}

    // The listener is passed on unchanged, so notifications still come from the inner service.
    // Only a successful open wraps the session; on failure `session` is left alone and the error
    // is returned.
    DWORD Open(pondwick::wlansvc::NotificationListener* listener,
               std::unique_ptr<pondwick::wlansvc::Session>& session) override {
        std::unique_ptr<pondwick::wlansvc::Session> inner;
        const DWORD error = m_inner.Open(listener, inner);
        if (error == 0) {
            session = std::make_unique<Forwarding>(std::move(inner), *this);
        }
        return error;
    }
    // Faults injected into the inner backend are still reported through the wrapper.
    DWORD TakeFault(std::string_view call) override { return m_inner.TakeFault(call); }

private:
    // Every Session call is forwarded unchanged except QueryStatus.
    struct Forwarding final : pondwick::wlansvc::Session {
        Forwarding(std::unique_ptr<pondwick::wlansvc::Session> inner, JoinBeforeStatusBackend& owner)
            : m_session(std::move(inner)), m_owner(owner) {}
        DWORD RegisterNotification(DWORD source) override { return m_session->RegisterNotification(source); }
        DWORD InitSettings() override { return m_session->InitSettings(); }
        DWORD QueryProperty(DWORD opcode, std::vector<BYTE>& data, DWORD& valueType) override {
            return m_session->QueryProperty(opcode, data, valueType);
        }
        DWORD SetProperty(DWORD opcode, const std::vector<BYTE>& data) override {
            return m_session->SetProperty(opcode, data);
        }
        DWORD QueryStatus(pondwick::wlansvc::ServiceStatus& status) override {
            // std::exchange empties the stored function before the old one runs. The join
            // therefore happens at most once, and later status queries simply forward.
            if (m_owner.m_beforeStatus) {
                std::exchange(m_owner.m_beforeStatus, nullptr)();
            }
            return m_session->QueryStatus(status);
        }
        DWORD QuerySecondaryKey(pondwick::wlansvc::SecondaryKey& key) override {
            return m_session->QuerySecondaryKey(key);
        }
        DWORD SetSecondaryKey(const pondwick::wlansvc::SecondaryKey& key) override {
            return m_session->SetSecondaryKey(key);
        }
        DWORD StartUsing() override { return m_session->StartUsing(); }
        DWORD StopUsing() override { return m_session->StopUsing(); }
        DWORD ForceStop() override { return m_session->ForceStop(); }
        void Close() override { m_session->Close(); }

        // The session holds a reference to its owner, so the backend must outlive it. The test
        // keeps the backend alive past the manager's scope.
        std::unique_ptr<pondwick::wlansvc::Session> m_session;
        JoinBeforeStatusBackend& m_owner;
    };

    pondwick::wlansvc::Backend& m_inner;
    std::function<void()> m_beforeStatus; // used once, on the opening thread
};

TEST_F(HostedNetworkTest, AClientJoiningWhileTheManagerOpensIsListedOnce) {
    // Client 1 joins before any manager exists, so the manager can learn of it only from the
    // status it queries while opening.
    ASSERT_EQ(m_service.StartUsing(), 0u);
    ASSERT_EQ(Join("02:00:00:00:00:01"), 0u); // before the manager registers
    // Client 2 joins inside the first status query. It is therefore both listed in that status and
    // announced by a notification still on its way, yet it must appear once.
    JoinBeforeStatusBackend backend(m_backend, [&] { EXPECT_EQ(Join("02:00:00:00:00:02"), 0u); });
    pondwick::wlansvc::SetBackendForTesting(&backend);
    {
        CWlanHostedNetwork manager;
        ASSERT_EQ(manager.Open(), S_OK);
        RecordingSink sink;
        ASSERT_EQ(manager.AttachSink(&sink), S_OK);
        // Notifications come in order: once this join is told, the one from the opening has been handled.
        ASSERT_EQ(Join("02:00:00:00:00:03"), 0u);
        // Force-stopping the service produces a leave for each listed client, then "stopped".
        ASSERT_EQ(m_service.ForceStop(), 0u);
        // The first two joins come from AttachSink reporting the table, since the network was
        // already active. There is no "started", because the network started before the manager
        // opened.
        std::vector<std::string> expected{"joined 02-00-00-00-00-01",
                                          "joined 02-00-00-00-00-02",
                                          "joined 02-00-00-00-00-03",
                                          "left 02-00-00-00-00-01",
                                          "left 02-00-00-00-00-02",
                                          "left 02-00-00-00-00-03",
                                          "stopped"};
        EXPECT_EQ(sink.WaitFor(expected.size()), expected);
        manager.DetachSink();
    }
    pondwick::wlansvc::SetBackendForTesting(&m_backend);
}

// A sink whose first station call blocks until the test lets it go.
class BlockingSink final : public CHostedNetworkNotificationSink {
public:
    // Both events are manual-reset and start unsignalled.
    BlockingSink()
        : m_entered(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          m_release(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~BlockingSink() {
        CloseHandle(m_entered);
        CloseHandle(m_release);
    }
    void NotifyNetworkStarted() override { ++m_calls; }
    void NotifyNetworkStopped() override { ++m_calls; }
    void NotifyNetworkUnavailable() override { ++m_calls; }
    void NotifyNetworkAvailable() override { ++m_calls; }
    // The call signals that it has entered and then blocks until it is released. m_returned is set
    // only after the release, which shows whether DetachSink waited.
    void NotifyStationJoined(CWlanStation*) override {
        ++m_calls;
        SetEvent(m_entered);
        WaitForSingleObject(m_release, INFINITE);
        m_returned = true;
    }
    void NotifyStationLeft(CWlanStation*) override { ++m_calls; }

    HANDLE m_entered;
    HANDLE m_release;
    std::atomic<int> m_calls{0};
    std::atomic<bool> m_returned{false};
};

TEST_F(HostedNetworkTest, DetachSinkWaitsForACallInFlightAndThenNoCallStarts) {
    CWlanHostedNetwork manager;
    ASSERT_EQ(manager.Open(), S_OK);
    BlockingSink sink;
    ASSERT_EQ(manager.AttachSink(&sink), S_OK);
    ASSERT_EQ(manager.StartNetwork(), S_OK);
    ASSERT_EQ(Join("02:00:00:00:00:01"), 0u);
    // At this point the join call is blocked inside the sink on the delivery thread.
    ASSERT_EQ(WaitForSingleObject(sink.m_entered, INFINITE), WAIT_OBJECT_0);

    HANDLE detaching = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The releaser lets the sink call go only after `detaching` is signalled, which happens just
    // before DetachSink is called.
    std::thread releaser([&] {
        WaitForSingleObject(detaching, INFINITE);
        SetEvent(sink.m_release);
    });
    SetEvent(detaching);
    manager.DetachSink();
    EXPECT_TRUE(sink.m_returned) << "DetachSink returned while the sink call was still running";
    releaser.join();
    CloseHandle(detaching);

    // Once detached, the sink must receive no more calls: not from a new join, not from the stop,
    // and not from the idle-to-idle record sent next.
    const int calls = sink.m_calls;
    ASSERT_EQ(Join("02:00:00:00:00:02"), 0u);
    ASSERT_EQ(manager.StopNetwork(), S_OK);
    // Sent on this thread, so it has been handled when the call returns.
    WLAN_HOSTED_NETWORK_STATE_CHANGE change{wlan_hosted_network_idle, wlan_hosted_network_idle,
                                            wlan_hosted_network_reason_success};
    WLAN_NOTIFICATION_DATA data = NotificationData(WLAN_NOTIFICATION_SOURCE_HNWK,
                                                   wlan_hosted_network_state_change, sizeof change, &change);
    CWlanHostedNetwork::OnWlanNotification(&data, &manager);
    // While the sink was attached, an idle-to-idle record would have produced "available". An
    // unchanged count therefore shows the detached sink was not called.
    EXPECT_EQ(sink.m_calls, calls);
}

// A sink whose join calls block, each until the test lets that one go, so that two are in flight at once;
// the station's last address byte (1 or 2) says which.
class OverlappingSink final : public CHostedNetworkNotificationSink {
public:
    OverlappingSink() {
        for (int i = 0; i < 2; ++i) {
            m_entered[i] = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            m_release[i] = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        }
    }
    ~OverlappingSink() {
        for (int i = 0; i < 2; ++i) {
            CloseHandle(m_entered[i]);
            CloseHandle(m_release[i]);
        }
    }
    void NotifyNetworkStarted() override {}
    void NotifyNetworkStopped() override {}
    void NotifyNetworkUnavailable() override {}
    // The releaser watches this counter to tell when notifications have stopped reaching the sink.
    void NotifyNetworkAvailable() override { ++m_available; }
    void NotifyStationJoined(CWlanStation* station) override {
        // Last address byte 1 maps to index 0, and byte 2 to index 1. These are the only values
        // the arrays allow.
        const int i = station->m_MacAddress[5] - 1;
        SetEvent(m_entered[i]);
        WaitForSingleObject(m_release[i], INFINITE);
        m_returned[i] = true;
    }
    void NotifyStationLeft(CWlanStation*) override {}

    HANDLE m_entered[2];
    HANDLE m_release[2];
    std::atomic<bool> m_returned[2] = {false, false};
    std::atomic<int> m_available{0};
};

// SendJoin and SendIdle call the callback directly on the calling thread. This lets the test run
// two deliveries at the same time.
void SendJoin(CWlanHostedNetwork& manager, BYTE last) {
    WLAN_HOSTED_NETWORK_DATA_PEER_STATE_CHANGE change{};
    const BYTE mac[6] = {0x02, 0, 0, 0, 0, last};
    std::memcpy(change.NewState.PeerMacAddress, mac, sizeof mac);
    change.NewState.PeerAuthState = wlan_hosted_network_peer_state_authenticated;
    WLAN_NOTIFICATION_DATA data = NotificationData(
        WLAN_NOTIFICATION_SOURCE_HNWK, wlan_hosted_network_peer_state_change, sizeof change, &change);
    CWlanHostedNetwork::OnWlanNotification(&data, &manager);
}

void SendIdle(CWlanHostedNetwork& manager) {
    WLAN_HOSTED_NETWORK_STATE_CHANGE change{wlan_hosted_network_idle, wlan_hosted_network_idle,
                                            wlan_hosted_network_reason_success};
    WLAN_NOTIFICATION_DATA data = NotificationData(WLAN_NOTIFICATION_SOURCE_HNWK,
                                                   wlan_hosted_network_state_change, sizeof change, &change);
    CWlanHostedNetwork::OnWlanNotification(&data, &manager);
}

// The service may call back on two threads at once. When the first of two calls ends, the second still runs,
// and a detach must wait for it too.
TEST_F(HostedNetworkTest, DetachSinkWaitsForEveryCallInFlightWhenCallsOverlap) {
    CWlanHostedNetwork manager;
    ASSERT_EQ(manager.Open(), S_OK);
    OverlappingSink sink;
    ASSERT_EQ(manager.AttachSink(&sink), S_OK);
    // The first join blocks inside the sink, the second enters while the first is still held, and
    // then only the first is released. After first.join(), only the second call is in flight.
    std::thread first([&] { SendJoin(manager, 1); });
    WaitForSingleObject(sink.m_entered[0], INFINITE);
    std::thread second([&] { SendJoin(manager, 2); });
    WaitForSingleObject(sink.m_entered[1], INFINITE);
    SetEvent(sink.m_release[0]);
    first.join();

    // The second call is let go only once the detach has begun, which the releaser sees when a notification
    // no longer reaches the sink.
    std::thread releaser([&] {
        for (;;) {
            // Each pass sends idle to idle, which reaches the sink as "available" while it is
            // attached. Once the count stops rising, the detach is under way, and the releaser
            // lets the second call finish.
            const int before = sink.m_available;
            SendIdle(manager);
            if (sink.m_available == before) {
                break;
            }
        }
        SetEvent(sink.m_release[1]);
    });
    manager.DetachSink();
    // m_returned[1] can be true here only if DetachSink waited for the second call to finish.
    EXPECT_TRUE(sink.m_returned[1]) << "DetachSink returned while the second call was still running";
    releaser.join();
    second.join();
}

TEST_F(HostedNetworkTest, ASecondRegistrationCycleWorks) {
    CWlanHostedNetwork manager;
    ASSERT_EQ(manager.Open(), S_OK);
    // Three attach/detach cycles are run with no notification between them. After that, a fourth
    // sink must still receive "started", and attaching again after a detach must succeed.
    for (int cycle = 0; cycle < 3; ++cycle) {
        RecordingSink sink;
        ASSERT_EQ(manager.AttachSink(&sink), S_OK);
        manager.DetachSink(); // no notification in between: the event must still be signalled
    }
    RecordingSink sink;
    ASSERT_EQ(manager.AttachSink(&sink), S_OK);
    ASSERT_EQ(manager.StartNetwork(), S_OK);
    EXPECT_EQ(sink.WaitFor(1), std::vector<std::string>{"started"});
    manager.DetachSink();
    RecordingSink again;
    ASSERT_EQ(manager.AttachSink(&again), S_OK);
    manager.DetachSink();
}

// The thread that delivers notifications is a platform thread like any other: when it cannot be started,
// registering fails with a result instead of an exception through the client library.
TEST_F(HostedNetworkTest, ADeliveryThreadThatCannotStartFailsTheRegistration) {
    HANDLE client = nullptr;
    DWORD version = 0;
    // A client handle is opened directly through the client library (version 2), without the
    // manager.
    ASSERT_EQ(WlanOpenHandle(2, nullptr, &version, &client), 0u);
    // The next CreateThread fails, so registering returns ERROR_NOT_ENOUGH_MEMORY as a result
    // instead of throwing.
    pondwick::os::FailCall("CreateThread", ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(WlanRegisterNotification(client, WLAN_NOTIFICATION_SOURCE_HNWK, TRUE,
                                       CWlanHostedNetwork::OnWlanNotification, nullptr, nullptr, nullptr),
              static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    // Failures are cleared so the close and the later opens run normally.
    pondwick::os::ClearCallFailures();
    EXPECT_EQ(WlanCloseHandle(client, nullptr), 0u);

    CWlanHostedNetwork manager;
    pondwick::os::FailCall("CreateThread", ERROR_NOT_ENOUGH_MEMORY);
    // The manager's Open reports the same error, converted to an HRESULT.
    EXPECT_EQ(manager.Open(), HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY));
    pondwick::os::ClearCallFailures();
    bool started = false;
    // After the failed Open, QueryStarted answers ERROR_INVALID_STATE, which shows the manager was
    // not left open.
    EXPECT_EQ(manager.QueryStarted(started), HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
    // Nothing is left half-open: the next attempt delivers notifications.
    ASSERT_EQ(manager.Open(), S_OK);
    RecordingSink sink;
    ASSERT_EQ(manager.AttachSink(&sink), S_OK);
    ASSERT_EQ(manager.StartNetwork(), S_OK);
    EXPECT_EQ(sink.WaitFor(1), std::vector<std::string>{"started"});
    manager.DetachSink();
}

// A sink that counts calls and notes any that comes once its owner has said it is gone.
class GuardedSink final : public CHostedNetworkNotificationSink {
public:
    void NotifyNetworkStarted() override { Count(); }
    void NotifyNetworkStopped() override { Count(); }
    void NotifyNetworkUnavailable() override { Count(); }
    void NotifyNetworkAvailable() override { Count(); }
    void NotifyStationJoined(CWlanStation*) override { Count(); }
    void NotifyStationLeft(CWlanStation*) override { Count(); }

    // The event is manual-reset and starts unsignalled.
    GuardedSink() : m_hCalled(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~GuardedSink() { CloseHandle(m_hCalled); }

    HANDLE m_hCalled; // set by the first call
    std::atomic<bool> detached{false};
    std::atomic<int> lateCalls{0};

private:
    // A call that comes after `detached` is set counts as late. The event is signalled on every
    // call, so the test can see that calls are arriving.
    void Count() {
        if (detached) {
            ++lateCalls;
        }
        SetEvent(m_hCalled);
    }
};

TEST_F(HostedNetworkTest, NoCallReachesADetachedSinkWhileClientsKeepComing) {
    // The test runs 20 rounds because the race between detaching and incoming notifications shows
    // only some of the time.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        m_service.Reset();
        // The sink is declared outside the manager's block, so it outlives the manager and can
        // still count calls that come too late.
        GuardedSink sink;
        std::atomic<bool> stop{false};
        std::thread clients;
        {
            CWlanHostedNetwork manager;
            ASSERT_EQ(manager.Open(), S_OK);
            ASSERT_EQ(manager.AttachSink(&sink), S_OK);
            ASSERT_EQ(manager.StartNetwork(), S_OK);
            clients = std::thread([&] {
                const std::vector<BYTE> mac = Mac("02:00:00:00:00:01");
                while (!stop) {
                    m_service.Join(mac.data(), {}, {});
                    m_service.Leave(mac.data());
                }
            });
            // Waits until at least one call has reached the sink before detaching.
            WaitForSingleObject(sink.m_hCalled, INFINITE);
            manager.DetachSink();
            // `detached` is set only after DetachSink returns, so every call counted as late
            // started after the detach.
            sink.detached = true;
            // The manager is destroyed here while the clients go on: its handle closes under a stream of
            // notifications.
        }
        // The client loop is stopped only after the manager has been destroyed, so the handle is
        // closed while joins and leaves keep arriving.
        stop = true;
        clients.join();
        EXPECT_EQ(sink.lateCalls, 0);
    }
}

// Closing the handle from inside its own callback must neither deadlock nor let a later callback run.
struct CloseFromCallback {
    HANDLE client = nullptr;
    HANDLE done = nullptr;
    std::atomic<int> calls{0};
    // The first callback closes the handle from inside the callback and then signals `done`. Any
    // later callback would only increase `calls`.
    static void WINAPI Callback(WLAN_NOTIFICATION_DATA*, PVOID context) {
        auto* self = static_cast<CloseFromCallback*>(context);
        if (++self->calls == 1) {
            EXPECT_EQ(WlanCloseHandle(self->client, nullptr), 0u);
            SetEvent(self->done);
        }
    }
};

TEST_F(HostedNetworkTest, ClosingAHandleFromItsOwnCallbackReturns) {
    CloseFromCallback state;
    state.done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD version = 0;
    ASSERT_EQ(WlanOpenHandle(2, nullptr, &version, &state.client), 0u);
    ASSERT_EQ(WlanRegisterNotification(state.client, WLAN_NOTIFICATION_SOURCE_HNWK, TRUE,
                                       CloseFromCallback::Callback, &state, nullptr, nullptr),
              0u);
    // Settings are initialised and the service started so that the join produces a hosted-network
    // notification.
    ASSERT_EQ(m_service.InitSettings(), 0u);
    ASSERT_EQ(m_service.StartUsing(), 0u);
    ASSERT_EQ(Join("02:00:00:00:00:01"), 0u);
    ASSERT_EQ(WaitForSingleObject(state.done, INFINITE), WAIT_OBJECT_0);
    // A count of exactly one shows that no callback ran after the close made from inside the
    // callback.
    EXPECT_EQ(state.calls, 1);
    // The close inside the callback succeeded, so closing the handle again reports
    // ERROR_INVALID_HANDLE.
    EXPECT_EQ(WlanCloseHandle(state.client, nullptr), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(state.done);
}

} // namespace
