// The window's reaction to the hosted network's notifications, and the client list they keep.
#include "HotspotFixture.h"
#include "clients/WlanDevice.h"
#include "core/WlanStation.h"
#include "platform/sharing/backend.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace pondwick::test {
namespace {

using sharing::SharingCall;
using sharing::SharingSide;

constexpr BYTE kMacA[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
constexpr BYTE kMacB[6] = {0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0x01};
constexpr BYTE kMacC[6] = {0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0x02};
constexpr WCHAR kTextA[] = TEXT("02-11-22-33-44-55");
constexpr WCHAR kTextB[] = TEXT("02-AA-BB-CC-DD-01");
constexpr WCHAR kTextC[] = TEXT("02-AA-BB-CC-DD-02");

class EventsTest : public HotspotTest {
protected:
    void SetUp() override {
        HotspotTest::SetUp();
        PresetService(TEXT("Cafe"), 5, TEXT("first-secret"));
    }
    // Queues a station event straight into the window's sink, as the manager would from its thread.
    void Station(bool joined, const BYTE* mac) {
        CWlanStation* station = new CWlanStation(mac);
        if (joined) {
            dlg.m_pNotificationSink->NotifyStationJoined(station);
        } else {
            dlg.m_pNotificationSink->NotifyStationLeft(station);
        }
        station->Release();
    }
    WString OnOff() const {
        CString text;
        dlg.m_StaticOnOff.GetWindowText(text);
        return text;
    }
    std::vector<WString> LinesAbout(const WString& piece) {
        std::vector<WString> lines = Lines();
        std::erase_if(lines, [&](const WString& line) { return line.find(piece) == WString::npos; });
        return lines;
    }
};

TEST_F(EventsTest, JoinsQueuedTogetherAreHandledInOneDrainInOrder) {
    WithWindow([&] {
        const int before = dlg.eventMessages;
        Station(true, kMacA);
        Station(true, kMacB);
        Station(true, kMacC);
        WaitFor([&] { return dlg.m_ListClients.GetItemCount() == 3; });

        EXPECT_EQ(dlg.eventMessages - before, 1);
        EXPECT_EQ(Rows(0), (std::vector<WString>{kTextA, kTextB, kTextC}));
        EXPECT_EQ(LinesAbout(TEXT("joined")),
                  (std::vector<WString>{TEXT("Device \"02-11-22-33-44-55\" joined the hosted network"),
                                        TEXT("Device \"02-AA-BB-CC-DD-01\" joined the hosted network"),
                                        TEXT("Device \"02-AA-BB-CC-DD-02\" joined the hosted network")}));
    });
}

TEST_F(EventsTest, ADeviceJoiningTwiceHasTwoRowsAndEachLeaveRemovesTheOlder) {
    WithWindow([&] {
        Station(true, kMacA);
        Station(true, kMacB);
        Station(true, kMacA);
        WaitFor([&] { return dlg.m_ListClients.GetItemCount() == 3; });

        Station(false, kMacA);
        WaitFor([&] { return dlg.m_ListClients.GetItemCount() == 2; });
        EXPECT_EQ(Rows(0), (std::vector<WString>{kTextB, kTextA}));
        EXPECT_EQ(dlg.m_Devices.GetCount(), 2);

        Station(false, kMacC); // never joined: nothing changes, nothing is written
        Station(false, kMacA);
        WaitFor([&] { return dlg.m_ListClients.GetItemCount() == 1; });
        EXPECT_EQ(Rows(0), std::vector<WString>{kTextB});
        EXPECT_EQ(LinesAbout(TEXT("left")).size(), 2u);
    });
}

// Ten clients whose resolvers are all in the middle of a cycle leave at once, as when the network stops: the
// window must ask every resolver to end before it waits for any, so the wait is for all of them together.
TEST_F(EventsTest, ClientsLeavingTogetherHaveTheirResolversAskedToEndBeforeAnyWait) {
    constexpr int kClients = 10;
    std::mutex mutex;
    std::condition_variable changed;
    int sleeping = 0;  // guarded by mutex: resolvers inside their cycle's sleep
    bool open = false; // guarded by mutex: the sleeps may return
    CResolverHooks hooks;
    hooks.runCommand = [](LPCWSTR, std::string* output) {
        if (output != nullptr) {
            output->clear(); // the table never lists them: they stay unresolved
        }
        return true;
    };
    hooks.sleep = [&](DWORD) {
        std::unique_lock lock(mutex);
        ++sleeping;
        changed.notify_all();
        changed.wait(lock, [&] { return open; });
        --sleeping;
        lock.unlock();
        std::this_thread::yield(); // once open, a resolver still polling must not starve the others
    };
    CWlanDevice::SetHooksForNewDevices(hooks);

    std::vector<std::array<BYTE, 6>> macs;
    for (int i = 0; i < kClients; ++i) {
        macs.push_back({0x02, 0x10, 0x20, 0x30, 0x40, static_cast<BYTE>(i)});
    }
    std::vector<CWlanDevice*> devices;
    std::vector<int> stillAskedToRunAtEachPause;
    WithWindow([&] {
        for (const auto& mac : macs) {
            Station(true, mac.data());
        }
        WaitFor([&] { return dlg.m_ListClients.GetItemCount() == kClients; });
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return sleeping == kClients; });
        }
        for (auto position = dlg.m_Devices.GetHeadPosition(); position != nullptr;) {
            CWlanDevice* device = dlg.m_Devices.GetNext(position);
            device->AddRef();
            devices.push_back(device);
        }

        dlg.onPause = [&](DWORD) {
            int asked = 0;
            for (const CWlanDevice* device : devices) {
                asked += device->IsRunFlagSet() ? 1 : 0;
            }
            stillAskedToRunAtEachPause.push_back(asked);
            std::lock_guard lock(mutex);
            open = true;
            changed.notify_all();
        };
        for (const auto& mac : macs) {
            Station(false, mac.data()); // all queued before the window drains any
        }
        WaitFor([&] { return dlg.m_ListClients.GetItemCount() == 0; });
        dlg.onPause = nullptr;

        ASSERT_FALSE(stillAskedToRunAtEachPause.empty());
        EXPECT_EQ(stillAskedToRunAtEachPause.front(), 0);
        // The window still waited: every resolver has ended by the time the leaves are handled.
        for (const CWlanDevice* device : devices) {
            EXPECT_FALSE(device->IsResolverRunning());
        }
        EXPECT_EQ(LinesAbout(TEXT("left")).size(), static_cast<std::size_t>(kClients));
    });
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    CWlanDevice::SetHooksForNewDevices({});
    for (CWlanDevice* device : devices) {
        device->Release();
    }
}

TEST_F(EventsTest, UnavailableWhileSharingSwitchesSharingOffBeforeDisablingTheButtons) {
    WithWindow([&] {
        ClickStart();
        ASSERT_TRUE(dlg.m_bIcsActive);
        bool stopEnabledWhenSharingWentOff = false;
        bool sawDisable = false;
        sharing::SetCallObserver([&](SharingCall call, const GUID*) {
            if (call == SharingCall::DisableSharing && !sawDisable) {
                sawDisable = true;
                stopEnabledWhenSharingWentOff = dlg.m_BtnStop.IsWindowEnabled();
            }
        });

        m_service.SetRadio(false);
        WaitFor([&] { return !dlg.m_BtnStop.IsWindowEnabled(); });

        EXPECT_TRUE(stopEnabledWhenSharingWentOff);
        EXPECT_FALSE(dlg.m_bIcsActive);
        EXPECT_FALSE(dlg.m_bHostedNetworkStarted);
        EXPECT_FALSE(dlg.m_BtnStart.IsWindowEnabled());
        EXPECT_FALSE(dlg.m_ComboSource.IsWindowEnabled());
        EXPECT_EQ(SideOf("Ethernet"), SharingSide::Off);
        EXPECT_EQ(OnOff(), TEXT("OFF"));
        EXPECT_TRUE(Logged(TEXT("Hosted network is not available on current NIC(s).")));
        EXPECT_TRUE(Logged(TEXT("Successfully disabled ICS.")));
    });
}

TEST_F(EventsTest, AvailableAgainReloadsTheFieldsAndTheIdleButtons) {
    WithWindow([&] {
        m_service.SetRadio(false);
        WaitFor([&] { return !dlg.m_BtnStart.IsWindowEnabled(); });
        // Edits the service never saw are replaced by what it holds.
        ui::test::TypeText(dlg.m_EditSsid, TEXT("Renamed"));
        ui::test::TypeText(dlg.m_EditMaxClients, TEXT("3"));
        ui::test::TypeText(dlg.m_EditKey, TEXT("second-secret"));

        m_service.SetRadio(true);
        WaitFor([&] { return dlg.m_BtnStart.IsWindowEnabled(); });

        CString text;
        dlg.m_EditSsid.GetWindowText(text);
        EXPECT_EQ(text, TEXT("Cafe"));
        dlg.m_EditMaxClients.GetWindowText(text);
        EXPECT_EQ(text, TEXT("5"));
        dlg.m_EditKey.GetWindowText(text);
        EXPECT_EQ(text, TEXT("first-secret"));
        EXPECT_FALSE(dlg.m_BtnStop.IsWindowEnabled());
        EXPECT_TRUE(dlg.m_ComboSource.IsWindowEnabled());
        EXPECT_TRUE(Logged(TEXT("Hosted network is available on current NIC(s).")));
    });
}

// While the radio was away the service's settings were changed outside the program: the fields must show
// what the service holds now, not what it held when the window opened.
TEST_F(EventsTest, AvailableAgainShowsSettingsChangedOutsideTheProgram) {
    WithWindow([&] {
        m_service.SetRadio(false);
        WaitFor([&] { return !dlg.m_BtnStart.IsWindowEnabled(); });
        PresetService(TEXT("Reloaded"), 4, TEXT("other-secret"));

        m_service.SetRadio(true);
        WaitFor([&] { return dlg.m_BtnStart.IsWindowEnabled(); });

        CString text;
        dlg.m_EditSsid.GetWindowText(text);
        EXPECT_EQ(text, TEXT("Reloaded"));
        dlg.m_EditMaxClients.GetWindowText(text);
        EXPECT_EQ(text, TEXT("4"));
        dlg.m_EditKey.GetWindowText(text);
        EXPECT_EQ(text, TEXT("other-secret"));
    });
}

// Another window on the same service (or any other program) starts and stops the network: this window
// follows with its buttons and fields, so that its own Stop can end a network it did not start, and its
// Start is not offered for a network that runs.
TEST_F(EventsTest, AStartOrStopOutsideTheWindowMovesItsButtonsAndFields) {
    WithWindow([&] {
        PresetService(TEXT("Elsewhere"), 3, TEXT("elsewhere-secret")); // as the other window wrote them
        ASSERT_EQ(m_service.StartUsing(), 0u);
        WaitFor([&] { return OnOff() == TEXT("ON"); });
        EXPECT_TRUE(dlg.m_bHostedNetworkStarted);
        EXPECT_FALSE(dlg.m_BtnStart.IsWindowEnabled());
        EXPECT_TRUE(dlg.m_BtnStop.IsWindowEnabled());
        EXPECT_FALSE(dlg.m_EditSsid.IsWindowEnabled());
        EXPECT_FALSE(dlg.m_EditKey.IsWindowEnabled());
        EXPECT_FALSE(dlg.m_EditMaxClients.IsWindowEnabled());
        CString text;
        dlg.m_EditSsid.GetWindowText(text);
        EXPECT_EQ(text, TEXT("Elsewhere"));
        EXPECT_TRUE(Logged(TEXT("Hosted network is now started.")));

        ClickStop();
        WaitFor([&] { return OnOff() == TEXT("OFF"); });
        wlansvc::ServiceStatus status;
        ASSERT_EQ(m_service.QueryStatus(status), 0u);
        EXPECT_EQ(status.state, static_cast<DWORD>(wlan_hosted_network_idle));

        ASSERT_EQ(m_service.StartUsing(), 0u);
        WaitFor([&] { return OnOff() == TEXT("ON"); });
        ASSERT_EQ(m_service.StopUsing(), 0u);
        WaitFor([&] { return OnOff() == TEXT("OFF"); });
        EXPECT_FALSE(dlg.m_bHostedNetworkStarted);
        EXPECT_TRUE(dlg.m_BtnStart.IsWindowEnabled());
        EXPECT_FALSE(dlg.m_BtnStop.IsWindowEnabled());
        EXPECT_TRUE(dlg.m_EditSsid.IsWindowEnabled());
        EXPECT_TRUE(dlg.m_EditMaxClients.IsWindowEnabled());
        EXPECT_TRUE(Logged(TEXT("Hosted network is now stopped.")));
        EXPECT_TRUE(BoxTexts().empty());
    });
}

TEST_F(EventsTest, NotificationsWaitWhileTheWindowIsNotReady) {
    WithWindow([&] {
        dlg.SendMessage(WM_CLOSE); // closing: from here on nothing is drained
        Station(true, kMacA);
        dlg.SendMessage(WM_HOSTED_NETWORK_EVENT);
        EXPECT_EQ(dlg.m_ListClients.GetItemCount(), 0);
    });
}

// The window goes away while every resolver still polls; none may outlive its device or hang the close.
TEST_F(EventsTest, ClosingWhileResolversRunNeitherHangsNorCrashes) {
    WithWindow([&] {
        Station(true, kMacA);
        Station(true, kMacB);
        Station(true, kMacC);
        WaitFor([&] { return dlg.m_ListClients.GetItemCount() == 3; });
        dlg.SendMessage(WM_CLOSE);
    });
    // TearDown destroys the window and waits for each resolver's end.
}

} // namespace
} // namespace pondwick::test
