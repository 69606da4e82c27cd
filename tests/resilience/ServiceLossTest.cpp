// The window over the program's own socket backend and a real service process, while that process is killed:
// the window keeps answering, reports what fails, closes, and nothing the service held is lost.
#include "HotspotFixture.h"
#include "RealService.h"
#include "platform/os/codepage.h"
#include "platform/wlansvc/backend.h"
#include "service/Text.h"
#include "sim/wlan/SimClient.h"

#include <fstream>
#include <iterator>
#include <optional>

namespace pondwick::test {
namespace {

constexpr WCHAR kName[] = TEXT("Harbour");
constexpr WCHAR kLimit[] = TEXT("4");
constexpr WCHAR kKey[] = TEXT("harbour-secret-1");

WString TextOf(const CWnd& control) {
    CString text;
    control.GetWindowText(text);
    return text;
}

class ServiceLossTest : public HotspotTest {
protected:
    void SetUp() override {
        HotspotTest::SetUp();
        // The program's own backend: the socket, with the service started on demand.
        wlansvc::SetBackendForTesting(nullptr);
        PresetService(kName, 4, kKey);
    }
    void TearDown() override {
        HotspotTest::TearDown();
        ShutDownService();
    }

    void StartWithClients() {
        ClickStart();
        WaitFor([&] { return TextOf(dlg.m_StaticOnOff) == TEXT("ON"); });
        ASSERT_EQ(ServiceRequest("JOIN 02:11:22:33:44:01 ip=192.168.137.11 name=alder"), "OK");
        ASSERT_EQ(ServiceRequest("JOIN 02:11:22:33:44:02 ip=192.168.137.12 name=birch"), "OK");
        WaitFor([&] { return Rows(0).size() == 2; });
    }

    // A message posted from elsewhere is handled: the window thread is not stuck.
    void ExpectWindowAnswers() {
        const int before = dlg.eventMessages;
        dlg.PostMessage(WM_HOSTED_NETWORK_EVENT, 0, 0);
        WaitFor([&] { return dlg.eventMessages > before; });
    }

    // The settings as a second run of the program shows them.
    void ExpectSettingsInNewWindow() {
        m_pDlg.reset();
        HotspotDlg again;
        ui::test::RunModal(again, [&] {
            EXPECT_EQ(TextOf(again.m_EditSsid), kName);
            EXPECT_EQ(TextOf(again.m_EditMaxClients), kLimit);
            EXPECT_EQ(TextOf(again.m_EditKey), kKey);
        });
        const std::string status = ServiceRequest("STATUS");
        EXPECT_NE(status.find("\nname=Harbour\n"), std::string::npos) << status;
        EXPECT_NE(status.find("\nmax_peers=4\n"), std::string::npos) << status;
    }
};

struct LossCase {
    const char* what;
    bool startedFirst;
    std::vector<WString> lines; // the activity from the loss on
};

void PrintTo(const LossCase& c, std::ostream* out) {
    *out << c.what;
}

class ServiceLossCaseTest : public ServiceLossTest, public ::testing::WithParamInterface<LossCase> {};

// While the service cannot come back, the window sees it gone by itself: the network shows unavailable,
// with nothing to start or stop and no box, the clients leave and sharing the window set up is switched off.
// The window keeps answering and closes, and nothing the service held is lost.
TEST_P(ServiceLossCaseTest, TheLossShowsTheNetworkUnavailableWithoutHangingAndTheSettingsSurvive) {
    const LossCase& c = GetParam();
    std::optional<ServiceStartBlocked> blocked;
    WithWindow([&] {
        EXPECT_EQ(TextOf(dlg.m_EditSsid), kName);
        if (c.startedFirst) {
            StartWithClients();
        }
        const pid_t pid = ServicePid();
        ASSERT_GT(pid, 0);
        const std::size_t linesBefore = Lines().size();
        blocked.emplace();
        ASSERT_TRUE(KillService(pid));

        WaitFor([&] { return !dlg.m_BtnStart.IsWindowEnabled() && !dlg.m_BtnStop.IsWindowEnabled(); });
        EXPECT_TRUE(BoxTexts().empty());
        EXPECT_EQ(TextOf(dlg.m_StaticOnOff), TEXT("OFF"));
        EXPECT_FALSE(dlg.m_bHostedNetworkStarted);
        EXPECT_FALSE(dlg.m_bIcsActive);
        EXPECT_TRUE(Rows(0).empty());
        const std::vector<WString> lines = Lines();
        EXPECT_EQ(std::vector<WString>(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end()),
                  c.lines);
        ExpectWindowAnswers();
        // The Internet sources come from the sharing side, which the wireless service's loss leaves alone.
        if (dlg.m_BtnRefresh.IsWindowEnabled()) {
            const std::vector<WString> sources = SourceItems();
            ui::test::ClickButton(dlg.m_BtnRefresh);
            EXPECT_EQ(SourceItems(), sources);
            EXPECT_TRUE(BoxTexts().empty());
        }

        dlg.SendMessage(WM_CLOSE);
        EXPECT_TRUE(ui::test::HasEnded(dlg));
    });
    EXPECT_EQ(dlg.commands.back(), TEXT("netsh wlan set hostednetwork mode=disallow"));
    blocked.reset();

    ExpectSettingsInNewWindow();
}

const LossCase kLossCases[] = {
    {"Idle", false, {TEXT("Hosted network is not available on current NIC(s).")}},
    // The clients and the sharing go with the network.
    {"Started",
     true,
     {TEXT("Device \"02-11-22-33-44-01\" left the hosted network"),
      TEXT("Device \"02-11-22-33-44-02\" left the hosted network"), TEXT("Hosted network is now stopped."),
      TEXT("Stopped using hosted network."), TEXT("Successfully disabled ICS."),
      TEXT("Hosted network is not available on current NIC(s).")}},
};
INSTANTIATE_TEST_SUITE_P(Service, ServiceLossCaseTest, ::testing::ValuesIn(kLossCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.what); });

// A service that comes back after a while is picked up without the user pressing anything: the window
// leaves the unavailable state for what the service holds, and starts the hotspot again.
TEST_F(ServiceLossTest, AServiceBackAfterAWhileIsPickedUpWithoutAPress) {
    WithWindow([&] {
        StartWithClients();
        const pid_t pid = ServicePid();
        ASSERT_GT(pid, 0);
        std::optional<ServiceStartBlocked> blocked(std::in_place);
        ASSERT_TRUE(KillService(pid));
        WaitFor([&] { return !dlg.m_BtnStart.IsWindowEnabled() && !dlg.m_BtnStop.IsWindowEnabled(); });

        blocked.reset();
        WaitFor([&] { return dlg.m_BtnStart.IsWindowEnabled(); });
        EXPECT_FALSE(dlg.m_BtnStop.IsWindowEnabled());
        EXPECT_TRUE(dlg.m_EditSsid.IsWindowEnabled());
        EXPECT_EQ(TextOf(dlg.m_EditSsid), kName);
        EXPECT_TRUE(Logged(TEXT("Hosted network is available on current NIC(s).")));
        EXPECT_TRUE(BoxTexts().empty());

        ClickStart();
        WaitFor([&] { return TextOf(dlg.m_StaticOnOff) == TEXT("ON"); });
        EXPECT_TRUE(BoxTexts().empty());
    });
}

// A killed service that can start again is started by the program itself at once, which is no loss to show:
// the window learns that the network ended with the process (and its sharing with it), and starts it again
// with the same settings.
TEST_F(ServiceLossTest, AKilledServiceComesBackAndTheHotspotStartsAgainWithTheSameSettings) {
    WithWindow([&] {
        StartWithClients();
        const pid_t pid = ServicePid();
        ASSERT_GT(pid, 0);
        const std::size_t linesBefore = Lines().size();
        ASSERT_TRUE(KillService(pid));

        WaitFor([&] { return TextOf(dlg.m_StaticOnOff) == TEXT("OFF") && Rows(0).empty(); });
        ExpectWindowAnswers();
        const std::vector<WString> lines = Lines();
        EXPECT_EQ(std::vector<WString>(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end()),
                  (std::vector<WString>{TEXT("Device \"02-11-22-33-44-01\" left the hosted network"),
                                        TEXT("Device \"02-11-22-33-44-02\" left the hosted network"),
                                        TEXT("Hosted network is now stopped."),
                                        TEXT("Stopped using hosted network."),
                                        TEXT("Successfully disabled ICS.")}));
        EXPECT_TRUE(BoxTexts().empty());
    });
    ExpectSettingsInNewWindow();
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The key travels to the service and back, and nowhere else: not in a command line, the commands the window
// runs, its debug output (the activity log included) or the service's event stream.
TEST_F(ServiceLossTest, TheKeyAppearsInNoCommandLineLogOrEvent) {
    const std::string newKey = "juniper-secret-77";
    const std::string hexKey = service::HexEncode(std::vector<BYTE>(newKey.begin(), newKey.end()));
    sim::SimClient watcher;
    ASSERT_EQ(watcher.Connect(sim::ServiceSocketPath()), 0);
    ASSERT_EQ(watcher.Attach(), 0);
    std::string commandLines;
    WithWindow([&] {
        ui::test::TypeText(dlg.m_EditKey, os::Utf8ToUtf16(newKey));
        StartWithClients();
        ClickStop();
        WaitFor([&] { return TextOf(dlg.m_StaticOnOff) == TEXT("OFF"); });
        commandLines =
            ReadFile("/proc/self/cmdline") + ReadFile("/proc/" + std::to_string(ServicePid()) + "/cmdline");
    });
    EXPECT_EQ(ServiceRequest("QUERY_KEY"), "OK 1 1 " + hexKey + "00") << "the key was not written";

    std::vector<std::string> seen{commandLines};
    for (const WString& command : dlg.commands) {
        seen.push_back(os::Utf16ToUtf8(command));
    }
    {
        std::lock_guard lock(m_logMutex);
        seen.insert(seen.end(), m_debugLines.begin(), m_debugLines.end());
    }
    // Everything the service sent while the window ran is queued on the watcher's connection already.
    std::string event;
    while (watcher.ReceiveEvent(event, 0) == 0) {
        seen.push_back(event);
    }
    ASSERT_GT(seen.size(), 4u);
    for (const std::string& text : seen) {
        EXPECT_EQ(text.find(newKey), std::string::npos) << text;
        EXPECT_EQ(text.find(hexKey.substr(0, 16)), std::string::npos) << text;
    }
}

} // namespace
} // namespace pondwick::test
