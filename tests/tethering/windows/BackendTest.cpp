// The hosted-network calls the program makes today, carried to the simulated tethering manager: the same
// settings, start and stop, and the same join, leave and state notifications from polling.
#include "platform/tethering/windows/backend.h"

#include "platform/tethering/rules.h"
#include "platform/wlansvc/wlanapi.h"
#include "tethering/windows/SimTethering.h"

#include <cstring>
#include <deque>
#include <mutex>

#include <gtest/gtest.h>

namespace pondwick::tethering {
namespace {

using abi::TetheringOperationStatus;

// One notification: its code and a copy of its payload, kept so the test can read it after the
// callback returns.
struct Heard {
    DWORD code;
    std::vector<BYTE> data;
};

// Each notification is queued and an event set; the test waits on the event, never on a clock.
struct Listener {
    std::mutex mutex;
    std::deque<Heard> heard;
    // An auto-reset event that starts unset. Several notifications between two waits leave only
    // one signal, which is why Next looks at the queue before every wait.
    HANDLE arrived = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ~Listener() { CloseHandle(arrived); }

    static VOID WINAPI Callback(PWLAN_NOTIFICATION_DATA data, PVOID context) {
        // The context is the &m_listener given to WlanRegisterNotification.
        auto* self = static_cast<Listener*>(context);
        const auto* bytes = static_cast<const BYTE*>(data->pData);
        {
            std::lock_guard lock(self->mutex);
            self->heard.push_back(
                {data->NotificationCode, std::vector<BYTE>(bytes, bytes + data->dwDataSize)});
        }
        // Set after the lock is released, so the waiting thread can take the lock at once.
        SetEvent(self->arrived);
    }

    // The next notification, waiting a bounded while for it.
    bool Next(Heard& next) {
        // At most 50 rounds of up to 200 ms, about ten seconds in all. A notification already
        // queued is returned without waiting.
        for (int i = 0; i < 50; ++i) {
            {
                std::lock_guard lock(mutex);
                if (!heard.empty()) {
                    next = heard.front();
                    heard.pop_front();
                    return true;
                }
            }
            // The result is ignored: the queue is checked again whether the wait was signalled or
            // timed out.
            WaitForSingleObject(arrived, 200);
        }
        return false;
    }
};

// Each test gets a fresh simulated tethering state, a backend over it, an open handle and a
// listener registered for hosted-network notifications.
class TetheringBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_backend = CreateTetheringBackend(m_activation, 300, 10);
        // Installed before WlanOpenHandle, so the handle is served by this backend.
        wlansvc::SetBackendForTesting(m_backend.get());
        DWORD version = 0;
        ASSERT_EQ(WlanOpenHandle(2, nullptr, &version, &m_handle), ERROR_SUCCESS);
        ASSERT_EQ(WlanRegisterNotification(m_handle, WLAN_NOTIFICATION_SOURCE_HNWK, TRUE, &Listener::Callback,
                                           &m_listener, nullptr, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        // Teardown runs in the reverse of setup: the handle closes while its backend is still
        // installed, and only then is the backend uninstalled and destroyed.
        EXPECT_EQ(WlanCloseHandle(m_handle, nullptr), ERROR_SUCCESS);
        wlansvc::SetBackendForTesting(nullptr);
        m_backend.reset();
        // Every object the simulation handed to the backend must have been released once the
        // backend is gone.
        EXPECT_EQ(m_state.liveObjects, 0);
    }

    // The next notification must be a state change with a payload of exactly the struct's size. It
    // is copied out with memcpy because the vector's bytes need not be aligned for the struct. A
    // failed ASSERT here ends only this helper, and the test goes on.
    void ExpectState(DWORD newState) {
        Heard next{};
        ASSERT_TRUE(m_listener.Next(next));
        ASSERT_EQ(next.code, DWORD{wlan_hosted_network_state_change});
        WLAN_HOSTED_NETWORK_STATE_CHANGE change;
        ASSERT_EQ(next.data.size(), sizeof change);
        std::memcpy(&change, next.data.data(), sizeof change);
        EXPECT_EQ(DWORD(change.NewState), newState);
    }
    // A peer is identified by the last byte of its MAC address.
    void ExpectPeer(BYTE last, DWORD newAuth) {
        Heard next{};
        ASSERT_TRUE(m_listener.Next(next));
        ASSERT_EQ(next.code, DWORD{wlan_hosted_network_peer_state_change});
        WLAN_HOSTED_NETWORK_DATA_PEER_STATE_CHANGE change;
        ASSERT_EQ(next.data.size(), sizeof change);
        std::memcpy(&change, next.data.data(), sizeof change);
        EXPECT_EQ(change.NewState.PeerMacAddress[5], last);
        EXPECT_EQ(DWORD(change.NewState.PeerAuthState), newAuth);
    }
    void SetClients(std::vector<testing::SimClient> clients) {
        // Clients are replaced whole under the simulation's mutex, so the backend never sees half
        // a list.
        std::lock_guard lock(m_state.mutex);
        m_state.clients = std::move(clients);
    }

    testing::SimTetheringState m_state;
    // Declared after m_state because it refers to it, and so destroyed before it.
    testing::SimActivation m_activation{m_state};
    std::unique_ptr<wlansvc::Backend> m_backend;
    HANDLE m_handle = nullptr;
    Listener m_listener;
};

TEST_F(TetheringBackendTest, StartClientsJoinAndLeaveStop) {
    ASSERT_EQ(WlanHostedNetworkStartUsing(m_handle, nullptr, nullptr), ERROR_SUCCESS);
    ExpectState(wlan_hosted_network_active);
    SetClients({{L"02:11:22:33:44:01", {L"192.168.137.11", L"alder-phone", L"fe80::11"}}});
    // The join is heard after the simulation's client list changes, with no explicit poll by the
    // test.
    ExpectPeer(0x01, wlan_hosted_network_peer_state_authenticated);
    // What the system says of a client is there before its join is told.
    const std::vector<SeenClient> seen = LastSeenClients(*m_backend);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].mac, (std::array<BYTE, 6>{0x02, 0x11, 0x22, 0x33, 0x44, 0x01}));
    EXPECT_EQ(seen[0].addresses, (std::vector<std::array<BYTE, 4>>{{192, 168, 137, 11}}));
    EXPECT_EQ(seen[0].hostNames, std::vector<std::wstring>{L"alder-phone"});
    // The MAC is given here with dashes; client 01 is still listed, so only the join of 02 is
    // heard.
    SetClients({{L"02:11:22:33:44:01", {}}, {L"02-11-22-33-44-02", {}}});
    ExpectPeer(0x02, wlan_hosted_network_peer_state_authenticated);
    WLAN_HOSTED_NETWORK_STATUS* status = nullptr;
    ASSERT_EQ(WlanHostedNetworkQueryStatus(m_handle, &status, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(status->HostedNetworkState, wlan_hosted_network_active);
    EXPECT_EQ(status->dwNumberOfPeers, 2u);
    WlanFreeMemory(status);
    SetClients({{L"02-11-22-33-44-02", {}}});
    // A client missing from the list is reported as leaving, with the invalid state.
    ExpectPeer(0x01, wlan_hosted_network_peer_state_invalid);
    SetClients({});
    ASSERT_EQ(WlanHostedNetworkStopUsing(m_handle, nullptr, nullptr), ERROR_SUCCESS);
    // The last client's leave is heard before the network's change to idle.
    ExpectPeer(0x02, wlan_hosted_network_peer_state_invalid);
    ExpectState(wlan_hosted_network_idle);
}

TEST_F(TetheringBackendTest, EachFailedStartIsItsCode) {
    // Statuses 1 to 11 each fail the start with their own code; nothing starts, so the loop can
    // reuse one handle.
    for (std::int32_t status = 1; status <= 11; ++status) {
        {
            std::lock_guard lock(m_state.mutex);
            m_state.startStatus = static_cast<TetheringOperationStatus>(status);
        }
        EXPECT_EQ(WlanHostedNetworkStartUsing(m_handle, nullptr, nullptr), OutcomeOfStatus(status).error)
            << status;
    }
}

// The box that follows a failed start is the diagnosis': it says the system's reason in words until a start
// succeeds.
TEST_F(TetheringBackendTest, TheDiagnosisSaysWhyTheLastStartFailed) {
    using wlansvc::protocol::CheckState;
    // Collects only the checks in the Problem state, each as "facts / advice".
    const auto problems = [&] {
        std::vector<wlansvc::protocol::DiagnosisCheck> checks;
        EXPECT_EQ(m_backend->Diagnose(checks), ERROR_SUCCESS);
        std::vector<std::string> found;
        for (const auto& check : checks) {
            if (check.state == CheckState::Problem) {
                found.push_back(check.facts + " / " + check.advice);
            }
        }
        return found;
    };
    EXPECT_TRUE(problems().empty());
    {
        std::lock_guard lock(m_state.mutex);
        // WiFiDeviceOff is status 3, as the expectation on the next line shows.
        m_state.startStatus = TetheringOperationStatus::WiFiDeviceOff;
    }
    EXPECT_EQ(WlanHostedNetworkStartUsing(m_handle, nullptr, nullptr), OutcomeOfStatus(3).error);
    EXPECT_EQ(problems(),
              std::vector<std::string>{"the Mobile Hotspot did not start: Wi-Fi is turned off / " +
                                       OutcomeOfStatus(3).advice});
    {
        std::lock_guard lock(m_state.mutex);
        m_state.startStatus = TetheringOperationStatus::Success;
    }
    EXPECT_EQ(WlanHostedNetworkStartUsing(m_handle, nullptr, nullptr), ERROR_SUCCESS);
    // A successful start clears the reason of the failed one.
    EXPECT_TRUE(problems().empty());
}

TEST_F(TetheringBackendTest, NothingToShareYetFailsTheStartUntilThereIs) {
    // Closes the handle SetUp opened and swaps in a new backend before opening another handle;
    // TearDown closes that one.
    WlanCloseHandle(m_handle, nullptr);
    m_backend = CreateTetheringBackend(m_activation, 300, 10);
    wlansvc::SetBackendForTesting(m_backend.get());
    {
        std::lock_guard lock(m_state.mutex);
        m_state.internetProfile = false;
    }
    DWORD version = 0;
    ASSERT_EQ(WlanOpenHandle(2, nullptr, &version, &m_handle), ERROR_SUCCESS);
    EXPECT_EQ(WlanHostedNetworkStartUsing(m_handle, nullptr, nullptr), DWORD{ERROR_NETWORK_UNREACHABLE});
    std::vector<wlansvc::protocol::DiagnosisCheck> checks;
    ASSERT_EQ(m_backend->Diagnose(checks), ERROR_SUCCESS);
    ASSERT_FALSE(checks.empty());
    // The internet check comes first in the list.
    EXPECT_EQ(checks[0].id, "internet");
    EXPECT_EQ(checks[0].state, wlansvc::protocol::CheckState::Problem);
    {
        std::lock_guard lock(m_state.mutex);
        m_state.internetProfile = true;
    }
    // The same backend starts once a profile appears, so the shared connection is checked again at
    // each start.
    EXPECT_EQ(WlanHostedNetworkStartUsing(m_handle, nullptr, nullptr), ERROR_SUCCESS);
}

// The window's sharing asks for the shared connection before it opens the hotspot's calls.
TEST(TetheringBackendSharing, TheSharedConnectionIsAnsweredBeforeAnySessionOpens) {
    // No fixture: the backend is asked directly and no session or handle is opened.
    testing::SimTetheringState state;
    testing::SimActivation activation(state);
    std::unique_ptr<wlansvc::Backend> backend = CreateTetheringBackend(activation, 300, 10);
    std::wstring name;
    EXPECT_EQ(QuerySharedConnection(*backend, name), ERROR_SUCCESS);
    EXPECT_EQ(name, L"Ethernet");
    {
        std::lock_guard lock(state.mutex);
        state.internetProfile = false;
    }
    // A second backend, created after the profile is gone, has no connection to report.
    std::unique_ptr<wlansvc::Backend> unshared = CreateTetheringBackend(activation, 300, 10);
    EXPECT_EQ(QuerySharedConnection(*unshared, name), DWORD{ERROR_NETWORK_UNREACHABLE});
}

// The fixture runs as usual, but this backend uses its own state with no classes registered, so
// Open fails and leaves the session null.
TEST_F(TetheringBackendTest, WithoutTheTetheringManagerThereIsNoServiceToOpen) {
    testing::SimTetheringState bare;
    bare.classesRegistered = false;
    testing::SimActivation activation(bare);
    std::unique_ptr<wlansvc::Backend> backend = CreateTetheringBackend(activation, 300, 10);
    std::unique_ptr<wlansvc::Session> session;
    EXPECT_NE(backend->Open(nullptr, session), DWORD{ERROR_SUCCESS});
    EXPECT_EQ(session, nullptr);
}

TEST_F(TetheringBackendTest, AStartThatNeverEndsIsATimeOut) {
    {
        std::lock_guard lock(m_state.mutex);
        // With a start that never ends, the start fails with a time-out instead of hanging the
        // test.
        m_state.ending = testing::Ending::Never;
    }
    EXPECT_EQ(WlanHostedNetworkStartUsing(m_handle, nullptr, nullptr), DWORD{ERROR_TIMEOUT});
}

TEST_F(TetheringBackendTest, NameAndKeyAreTheSystemsAndTheLimitIsReadOnly) {
    WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS settings{};
    settings.hostedNetworkSSID.uSSIDLength = 5;
    std::memcpy(settings.hostedNetworkSSID.ucSSID, "alder", 5);
    settings.dwMaxNumberOfPeers = 3;
    ASSERT_EQ(WlanHostedNetworkSetProperty(m_handle, wlan_hosted_network_opcode_connection_settings,
                                           sizeof settings, &settings, nullptr, nullptr),
              ERROR_SUCCESS);
    DWORD size = 0;
    PVOID data = nullptr;
    WLAN_OPCODE_VALUE_TYPE type{};
    ASSERT_EQ(WlanHostedNetworkQueryProperty(m_handle, wlan_hosted_network_opcode_connection_settings, &size,
                                             &data, &type, nullptr),
              ERROR_SUCCESS);
    // The query returns its own allocated copy of the settings, freed with WlanFreeMemory.
    ASSERT_EQ(size, sizeof settings);
    const auto* read = static_cast<WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS*>(data);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(read->hostedNetworkSSID.ucSSID),
                          read->hostedNetworkSSID.uSSIDLength),
              "alder");
    EXPECT_EQ(read->dwMaxNumberOfPeers, 8u); // the system's, not the 3 asked for
    WlanFreeMemory(data);

    settings.hostedNetworkSSID.uSSIDLength = 6;
    // A trailing space is refused with the same code CheckNetworkName gives it.
    std::memcpy(settings.hostedNetworkSSID.ucSSID, "alder ", 6);
    EXPECT_EQ(WlanHostedNetworkSetProperty(m_handle, wlan_hosted_network_opcode_connection_settings,
                                           sizeof settings, &settings, nullptr, nullptr),
              DWORD{ERROR_INVALID_PARAMETER});

    UCHAR key[] = "7kqm-x3vp-c9wd";
    // sizeof counts the terminating NUL, so 15 bytes are passed for the 14-character key; the
    // passphrase stored below has the 14 characters without it.
    ASSERT_EQ(WlanHostedNetworkSetSecondaryKey(m_handle, sizeof key, key, TRUE, TRUE, nullptr, nullptr),
              ERROR_SUCCESS);
    UCHAR spaced[] = " 7kqm-x3vp-c9wd";
    // A leading space is refused with the same code CheckPassphrase gives it.
    EXPECT_EQ(WlanHostedNetworkSetSecondaryKey(m_handle, sizeof spaced, spaced, TRUE, TRUE, nullptr, nullptr),
              DWORD{ERROR_BAD_FORMAT});
    // Held until the test body ends. The rejected name and key changed nothing: the simulation
    // still has the first name and key.
    std::lock_guard lock(m_state.mutex);
    EXPECT_EQ(m_state.ssid, L"alder");
    EXPECT_EQ(m_state.passphrase, L"7kqm-x3vp-c9wd");
}

} // namespace
} // namespace pondwick::tethering
