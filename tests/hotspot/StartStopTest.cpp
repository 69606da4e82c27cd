// Starting and stopping from the window: what is written to the service, in which order sharing and start
// come, and what the user sees when a step fails.
#include "HotspotFixture.h"
#include "platform/sharing/backend.h"
#include "platform/ui/wait_cursor.h"
#include "platform/wlansvc/wlanapi.h"

#include <cstring>
#include <functional>

namespace pondwick::test {
namespace {

using sharing::SharingCall;
using sharing::SharingSide;

constexpr DWORD kGenFailure = 31; // ERROR_GEN_FAILURE
constexpr DWORD kInvalidParameter = 87;
// The hosted network's own adapter on the simulated machine.
constexpr char kHostedName[] = "Local Area Connection* 2";

class StartStopTest : public HotspotTest {
protected:
    void SetUp() override {
        HotspotTest::SetUp();
        PresetService(TEXT("Cafe"), 5, TEXT("first-secret"));
    }
    // Counts the sharing manager's creations (each loads netshell once).
    void CountManagerCreations() {
        sharing::SetCallObserver([this](SharingCall call, const GUID*) {
            if (call == SharingCall::LoadLibraryW) {
                ++m_creations;
            }
        });
    }
    bool StartedControls() const {
        return !dlg.m_BtnStart.IsWindowEnabled() && dlg.m_BtnStop.IsWindowEnabled() &&
               !dlg.m_EditSsid.IsWindowEnabled();
    }
    bool IdleControls() const {
        return dlg.m_BtnStart.IsWindowEnabled() && !dlg.m_BtnStop.IsWindowEnabled() &&
               dlg.m_EditSsid.IsWindowEnabled() && dlg.m_BtnRefresh.IsWindowEnabled();
    }
    bool ServiceActive() {
        wlansvc::ServiceStatus status;
        return m_service.QueryStatus(status) == 0 && status.state == 2;
    }
    WString ServiceKey() {
        wlansvc::SecondaryKey key;
        EXPECT_EQ(m_service.QuerySecondaryKey(key), 0u);
        return key.data.empty() ? TEXT("") : WString(key.data.begin(), key.data.end() - 1);
    }

    int m_creations = 0;
};

struct WriteCase {
    const char* what;
    const WCHAR* name;
    const WCHAR* limit;
    const WCHAR* key;
    bool settingsWritten;
    bool keyWritten;
};

class StartWritesTest : public StartStopTest, public ::testing::WithParamInterface<WriteCase> {};

// A write that must not happen is made to fail, so that it would fail the start.
TEST_P(StartWritesTest, WritesOnlyWhatChangedAndRecreatesTheSharingManagerAroundSettings) {
    const WriteCase& c = GetParam();
    WithWindow([&] {
        const std::vector<WString> sourcesBefore = SourceItems();
        const WString selectedBefore = SelectedSource();
        ASSERT_FALSE(sourcesBefore.empty());
        if (!c.settingsWritten) {
            m_service.SetFault("WlanHostedNetworkSetProperty", kInvalidParameter, sim::FaultMode::Always);
        }
        if (!c.keyWritten) {
            m_service.SetFault("WlanHostedNetworkSetSecondaryKey", kInvalidParameter, sim::FaultMode::Always);
        }
        ui::test::TypeText(dlg.m_EditSsid, c.name);
        ui::test::TypeText(dlg.m_EditKey, c.key);
        ui::test::TypeText(dlg.m_EditMaxClients, c.limit);
        CountManagerCreations();

        ClickStart();

        EXPECT_TRUE(BoxTexts().empty());
        EXPECT_TRUE(dlg.m_bHostedNetworkStarted);
        EXPECT_TRUE(StartedControls());
        EXPECT_EQ(m_creations, c.settingsWritten ? 1 : 0);
        EXPECT_EQ(SourceItems(), sourcesBefore);
        EXPECT_EQ(SelectedSource(), selectedBefore);
        EXPECT_EQ(ServiceKey(), WString(c.key));
        // The window keeps still for a second after the success, under the wait cursor.
        EXPECT_EQ(dlg.pauses, std::vector<DWORD>{1000});
        EXPECT_EQ(dlg.pauseWaitCursors, std::vector<int>{1});
        EXPECT_EQ(ui::WaitCursorDepth(), 0);
        WaitFor([&] { return dlg.m_StaticOnOff.GetWindowTextLength() == 2; });
    });
}

const WriteCase kWriteCases[] = {
    {"NothingChanged", TEXT("Cafe"), TEXT("5"), TEXT("first-secret"), false, false},
    {"KeyOnly", TEXT("Cafe"), TEXT("5"), TEXT("second-secret"), false, true},
    {"Name", TEXT("Bakery"), TEXT("5"), TEXT("first-secret"), true, false},
    {"Limit", TEXT("Cafe"), TEXT("7"), TEXT("first-secret"), true, false},
};
INSTANTIATE_TEST_SUITE_P(Changes, StartWritesTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.what); });

// Settings changed outside the program while the window is open: a start compares with what the service
// holds then, so that what runs is what the window shows.
TEST_F(StartStopTest, AStartWritesWhatTheWindowShowsWhenTheServiceChangedOutsideTheProgram) {
    const struct {
        const char* what;
        std::function<void()> change;
    } kCases[] = {
        {"other settings", [this] { PresetService(TEXT("Reloaded"), 4, TEXT("other-secret")); }},
        {"service reset, no key", [this] { ASSERT_EQ(m_service.Reset(), 0u); }},
    };
    WithWindow([&] {
        for (const auto& c : kCases) {
            SCOPED_TRACE(c.what);
            c.change();
            ClickStart();

            EXPECT_TRUE(BoxTexts().empty());
            EXPECT_TRUE(dlg.m_bHostedNetworkStarted);
            EXPECT_EQ(ServiceKey(), TEXT("first-secret"));
            std::vector<BYTE> data;
            DWORD valueType = 0;
            ASSERT_EQ(
                m_service.QueryProperty(wlan_hosted_network_opcode_connection_settings, data, valueType), 0u);
            WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS settings{};
            ASSERT_GE(data.size(), sizeof settings);
            std::memcpy(&settings, data.data(), sizeof settings);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(settings.hostedNetworkSSID.ucSSID),
                                  settings.hostedNetworkSSID.uSSIDLength),
                      "Cafe");
            EXPECT_EQ(settings.dwMaxNumberOfPeers, 5u);
            WaitFor([&] { return dlg.m_StaticOnOff.GetWindowTextLength() == 2; }); // "ON"
            ClickStop();
            ASSERT_FALSE(dlg.m_bHostedNetworkStarted);
            WaitFor([&] { return dlg.m_StaticOnOff.GetWindowTextLength() == 3; }); // "OFF"
        }
    });
}

TEST_F(StartStopTest, OnOlderWindowsSharingComesFirstAndAFailedStartRestoresTheEarlierSharing) {
    SetMachine(true, 6, 1);
    PresetSharing("Ethernet 2", kHostedName);
    WithWindow([&] {
        ASSERT_EQ(SelectedSource(), TEXT("Ethernet"));
        bool sharedBeforeStart = false;
        sharing::SetCallObserver([&](SharingCall call, const GUID* connection) {
            if (call == SharingCall::EnableSharing && connection != nullptr &&
                *connection == GuidOf("Ethernet")) {
                sharedBeforeStart = !ServiceActive();
            }
        });
        m_service.SetFault("WlanHostedNetworkStartUsing", kGenFailure, sim::FaultMode::Once);

        ClickStart();

        EXPECT_TRUE(sharedBeforeStart);
        EXPECT_EQ(BoxTexts(),
                  std::vector<WString>{TEXT("Failed to start the hosted network. Error code 8007001f.")});
        EXPECT_EQ(SideOf("Ethernet 2"), SharingSide::Public);
        EXPECT_EQ(SideOf(kHostedName), SharingSide::Private);
        EXPECT_EQ(SideOf("Ethernet"), SharingSide::Off);
        EXPECT_FALSE(ServiceActive());
        EXPECT_FALSE(dlg.m_bHostedNetworkStarted);
        EXPECT_TRUE(IdleControls());
        EXPECT_TRUE(dlg.pauses.empty());

        // The sharing in force is the user's own again: losing the network must not switch it off.
        EXPECT_FALSE(dlg.m_bIcsActive);
        m_service.SetRadio(false);
        WaitFor([&] { return !dlg.m_BtnStart.IsWindowEnabled(); });
        EXPECT_EQ(SideOf("Ethernet 2"), SharingSide::Public);
        EXPECT_EQ(SideOf(kHostedName), SharingSide::Private);
        EXPECT_FALSE(Logged(TEXT("Successfully disabled ICS.")));
    });
}

TEST_F(StartStopTest, ASharingFailureOnNewerWindowsLeavesTheNetworkStartedAndTheEarlierSharingBack) {
    PresetSharing("Ethernet 2", kHostedName);
    ArmFault("EnableSharing", E_FAIL, /*once=*/false, GuidOf("Ethernet"));
    WithWindow([&] {
        ClickStart();

        EXPECT_EQ(BoxTexts(),
                  (std::vector<WString>{TEXT("Failed to enable ICS. Error code 80004005."),
                                        TEXT("Failed to start the hosted network. Error code 80004005.")}));
        EXPECT_TRUE(Logged(TEXT("Failed to enable ICS. Error code 80004005.")));
        EXPECT_TRUE(ServiceActive());
        EXPECT_TRUE(dlg.m_bHostedNetworkStarted);
        EXPECT_TRUE(StartedControls());
        EXPECT_FALSE(dlg.m_bIcsActive);
        EXPECT_EQ(SideOf("Ethernet 2"), SharingSide::Public);
        EXPECT_EQ(SideOf(kHostedName), SharingSide::Private);
    });
}

TEST_F(StartStopTest, AManagerThatCannotBeMadeAgainAfterASettingsChangeIsASharingFailure) {
    WithWindow([&] {
        ASSERT_EQ(SelectedSource(), TEXT("Ethernet"));
        // The start re-creates the ICS manager around the write of a new name; the sharing service's class
        // is gone by then.
        ArmFault("CoCreateInstance", static_cast<HRESULT>(0x80040154), /*once=*/false);
        ui::test::TypeText(dlg.m_EditSsid, TEXT("Bakery"));
        ClickStart();

        EXPECT_EQ(BoxTexts(),
                  (std::vector<WString>{TEXT("Failed to enable ICS. Error code 80040154."),
                                        TEXT("Failed to start the hosted network. Error code 80040154.")}));
        EXPECT_TRUE(Logged(TEXT("Failed to enable ICS. Error code 80040154.")));
        // As with any sharing failure on this version, the network runs and the window says so.
        EXPECT_TRUE(ServiceActive());
        EXPECT_TRUE(StartedControls());
        EXPECT_FALSE(dlg.m_bIcsActive);
        EXPECT_EQ(SideOf("Ethernet"), SharingSide::Off);

        // The next start, with no manager still, is told the same.
        ClickStop();
        m_boxes.clear();
        ClickStart();
        EXPECT_EQ(BoxTexts(),
                  (std::vector<WString>{TEXT("Failed to enable ICS. Error code 80040154."),
                                        TEXT("Failed to start the hosted network. Error code 80040154.")}));
    });
}

TEST_F(StartStopTest, StopAfterSharingSwitchesSharingOffAndForceStops) {
    WithWindow([&] {
        ClickStart();
        ASSERT_TRUE(dlg.m_bIcsActive);
        ASSERT_EQ(SideOf("Ethernet"), SharingSide::Public);
        // A stop that went through stop-using would fail.
        m_service.SetFault("WlanHostedNetworkStopUsing", kGenFailure, sim::FaultMode::Always);

        ClickStop();

        EXPECT_TRUE(BoxTexts().empty());
        EXPECT_FALSE(ServiceActive());
        EXPECT_EQ(SideOf("Ethernet"), SharingSide::Off);
        EXPECT_EQ(SideOf(kHostedName), SharingSide::Off);
        EXPECT_TRUE(Logged(TEXT("Successfully disabled ICS.")));
        EXPECT_TRUE(Logged(TEXT("Stopped using hosted network.")));
        EXPECT_TRUE(IdleControls());
    });
}

// Sharing that cannot be switched off is reported as such, and the stop is no success; the network still
// stops, and the window goes on counting the sharing as its own, to switch off when it next can.
TEST_F(StartStopTest, AStopWhoseSharingCannotBeSwitchedOffReportsTheFailure) {
    WithWindow([&] {
        ClickStart();
        ASSERT_TRUE(dlg.m_bIcsActive);
        WaitFor([&] { return dlg.m_StaticOnOff.GetWindowTextLength() == 2; }); // "ON"
        ArmFault("DisableSharing", E_FAIL, /*once=*/false, GuidOf("Ethernet"));

        ClickStop();

        EXPECT_EQ(BoxTexts(),
                  std::vector<WString>{TEXT("Failed to stop the hostednetwork. Error code 80004005.")});
        EXPECT_TRUE(Logged(TEXT("Failed to disable ICS. Error code 80004005.")));
        EXPECT_FALSE(Logged(TEXT("Successfully disabled ICS.")));
        EXPECT_TRUE(dlg.m_bIcsActive);
        EXPECT_EQ(SideOf("Ethernet"), SharingSide::Public);
        EXPECT_FALSE(ServiceActive());
        EXPECT_FALSE(dlg.m_bHostedNetworkStarted);
        EXPECT_TRUE(IdleControls());
    });
}

TEST_F(StartStopTest, AStopWhileTheNetworkIsNotActiveReportsInvalidStateAndShowsTheIdleControls) {
    SetMachine(false, 10, 0); // no sharing, so the plain stop runs
    WithWindow([&] {
        m_boxes.clear();
        ClickStart();
        ASSERT_TRUE(dlg.m_bHostedNetworkStarted);
        WaitFor([&] { return dlg.m_StaticOnOff.GetWindowTextLength() == 2; });
        // Stopped outside the program, and the window's Stop pressed before the window has handled that:
        // once it has, the window is idle and offers no Stop.
        ASSERT_EQ(m_service.StopUsing(), 0u);
        ASSERT_TRUE(dlg.m_BtnStop.IsWindowEnabled());

        ClickStop();

        EXPECT_EQ(BoxTexts(),
                  std::vector<WString>{TEXT("Failed to stop the hostednetwork. Error code 8007139f.")});
        WaitFor([&] { return !dlg.m_bHostedNetworkStarted && IdleControls(); });
        EXPECT_EQ(BoxTexts().size(), 1u);
    });
}

// Another program stops the network this window shares with: the sharing set up for it ends with it.
TEST_F(StartStopTest, ANetworkStoppedOutsideTheWindowTakesTheWindowsSharingWithIt) {
    WithWindow([&] {
        ClickStart();
        ASSERT_TRUE(dlg.m_bIcsActive);
        WaitFor([&] { return dlg.m_StaticOnOff.GetWindowTextLength() == 2; });
        ASSERT_EQ(SideOf(kHostedName), SharingSide::Private);

        ASSERT_EQ(m_service.StopUsing(), 0u);
        WaitFor([&] { return IdleControls(); });

        EXPECT_FALSE(dlg.m_bHostedNetworkStarted);
        EXPECT_FALSE(dlg.m_bIcsActive);
        EXPECT_EQ(SideOf("Ethernet 2"), SharingSide::Off);
        EXPECT_EQ(SideOf(kHostedName), SharingSide::Off);
        EXPECT_TRUE(Logged(TEXT("Successfully disabled ICS.")));
        EXPECT_TRUE(BoxTexts().empty());
    });
}

// A stop notification read when the network runs again is stale: the window keeps the network and its
// sharing.
TEST_F(StartStopTest, AStopReadAfterTheNetworkStartedAgainLeavesTheWindowAndItsSharing) {
    WithWindow([&] {
        ClickStart();
        ASSERT_TRUE(dlg.m_bIcsActive);
        WaitFor([&] { return dlg.m_StaticOnOff.GetWindowTextLength() == 2; });

        // A stop the network has already left behind (a restart, or this window's own stop and start).
        dlg.m_pNotificationSink->NotifyNetworkStopped();
        WaitFor([&] { return Logged(TEXT("Hosted network is now stopped.")); });

        EXPECT_TRUE(dlg.m_bHostedNetworkStarted);
        EXPECT_TRUE(dlg.m_bIcsActive);
        EXPECT_EQ(SideOf(kHostedName), SharingSide::Private);
        EXPECT_FALSE(Logged(TEXT("Successfully disabled ICS.")));
        EXPECT_TRUE(dlg.m_BtnStop.IsWindowEnabled());
        EXPECT_TRUE(BoxTexts().empty());
    });
}

TEST_F(StartStopTest, ALimitThatIsNotANumberIsReportedAndTheStartGoesOnWithThePreviousOne) {
    WithWindow([&] {
        ui::test::TypeText(dlg.m_EditMaxClients, TEXT("many"));
        ClickStart();
        EXPECT_EQ(BoxTexts(), std::vector<WString>{TEXT("Enter an integer.")});
        EXPECT_TRUE(ServiceActive());
        EXPECT_TRUE(StartedControls());
    });
}

TEST_F(StartStopTest, AFailedWriteIsReportedAndWrittenAgainNextTime) {
    WithWindow([&] {
        ui::test::TypeText(dlg.m_EditSsid, TEXT("Bakery"));
        m_service.SetFault("WlanHostedNetworkSetProperty", kGenFailure, sim::FaultMode::Once);
        ClickStart();
        EXPECT_EQ(BoxTexts(),
                  std::vector<WString>{TEXT("Failed to start the hosted network. Error code 8007001f.")});
        EXPECT_TRUE(IdleControls());
        EXPECT_FALSE(ServiceActive());

        ClickStart();
        EXPECT_EQ(m_boxes.size(), 1u);
        EXPECT_TRUE(ServiceActive());
    });
}

} // namespace
} // namespace pondwick::test
