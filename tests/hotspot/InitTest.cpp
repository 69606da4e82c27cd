// What the window finds at start-up: the machine's rights and policy, the service's settings and state, and
// the commands it runs on the way in and out.
#include "HotspotFixture.h"
#include "res/resource.h"
#include "sim/sharing/SharingState.h"

#include <functional>

namespace pondwick::test {
namespace {

// The box texts the window shows when sharing cannot be offered: without administrator rights, or
// when policy forbids it.
constexpr WCHAR kNotAdmin[] =
    TEXT("The application is not running with Admin privilege, user will not have access to ICS controls.");
constexpr WCHAR kPolicy[] =
    TEXT("ICS is disabled by domain administrator, user will not have access to ICS controls.");

// Builds a registry-export text that sets one value under the network connections policy key; e.g.
// "dword:00000000" yields a last line ending in =dword:00000000.
std::string PolicyStore(const std::string& value) {
    return "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\Microsoft\\Windows\\Network Connections]\n"
           "\"NC_ShowSharedAccessUI\"=" +
           value + "\n";
}

using InitTest = HotspotTest;

// Each case resets machine and policy and opens a new window. The source list and m_bIcsUsable
// must be enabled exactly when no box is expected, and Start is enabled in every case.
TEST_F(InitTest, RightsAndPolicyDecideWhetherSharingMayBeUsed) {
    static const struct {
        const char* what;
        bool administrator;
        const char* policyValue; // null: no store at all
        const WCHAR* box;        // null: none
    } kCases[] = {
        {"administrator without policy", true, nullptr, nullptr},
        {"not an administrator", false, nullptr, kNotAdmin},
        {"policy forbids", true, "dword:00000000", kPolicy},
        {"policy allows", true, "dword:00000001", nullptr},
        {"policy of another type", true, "\"0\"", nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        SetMachine(c.administrator, 10, 0);
        // Empty text means no store. The string-typed "0" expects no box, while a dword zero
        // expects the policy box.
        SetPolicy(c.policyValue != nullptr ? PolicyStore(c.policyValue) : "");
        // Drops earlier cases' boxes so that each case compares only its own.
        m_boxes.clear();
        HotspotDlg window;
        ui::test::RunModal(window, [&] {
            const CWnd* source = window.GetDlgItem(IDC_COMBO_SOURCE);
            ASSERT_NE(source, nullptr);
            EXPECT_EQ(source->IsWindowEnabled(), c.box == nullptr);
            EXPECT_EQ(window.m_bIcsUsable, c.box == nullptr);
            // The hotspot itself stays usable.
            EXPECT_TRUE(window.m_BtnStart.IsWindowEnabled());
            if (c.box != nullptr) {
                // When sharing is refused, focus must start on the SSID field.
                EXPECT_EQ(ui::test::FocusedControlId(window), IDC_EDIT_SSID);
            }
        });
        // Checked after the modal loop ends, so boxes shown at any point in the window's life are
        // included.
        EXPECT_EQ(BoxTexts(), c.box != nullptr ? std::vector<WString>{c.box} : std::vector<WString>{});
    }
}

// A limit above ten shows as 10; e.g. 25 shows "10", while 10, 7 and 1 show as they are.
TEST_F(InitTest, TheFieldsShowTheServiceSettingsWithTheLimitCappedAtTen) {
    static const struct {
        DWORD limit;
        const WCHAR* shown;
    } kCases[] = {{25, TEXT("10")}, {10, TEXT("10")}, {7, TEXT("7")}, {1, TEXT("1")}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.limit);
        // Each case rewrites the service before a new window reads it at start-up.
        PresetService(TEXT("Cafe"), c.limit, TEXT("first-secret"));
        HotspotDlg window;
        ui::test::RunModal(window, [&] {
            CString text;
            window.m_EditMaxClients.GetWindowText(text);
            EXPECT_EQ(text, c.shown);
            window.m_EditSsid.GetWindowText(text);
            EXPECT_EQ(text, TEXT("Cafe"));
            window.m_EditKey.GetWindowText(text);
            EXPECT_EQ(text, TEXT("first-secret"));
        });
    }
}

TEST_F(InitTest, ANetworkAlreadyActiveShowsOnAndTheStartedState) {
    PresetService(TEXT("Cafe"), 5, TEXT("first-secret"));
    // Started before the window exists, so the window has to find the running network at start-up,
    // not through a notification.
    ASSERT_EQ(m_service.StartUsing(), 0u);
    WithWindow([&] {
        CString text;
        dlg.m_StaticOnOff.GetWindowText(text);
        EXPECT_EQ(text, TEXT("ON"));
        EXPECT_TRUE(dlg.m_bHostedNetworkStarted);
        EXPECT_FALSE(dlg.m_BtnStart.IsWindowEnabled());
        EXPECT_TRUE(dlg.m_BtnStop.IsWindowEnabled());
        EXPECT_FALSE(dlg.m_EditSsid.IsWindowEnabled());
        EXPECT_TRUE(Logged(TEXT("Hosted network has already started.")));
    });
}

TEST_F(InitTest, TheHostedNetworkIsAllowedAtStartAndDisallowedOnlyByTheCloseBox) {
    // WM_CLOSE takes the close path, which adds the disallow command after the allow issued at
    // start-up.
    ui::test::RunModal(dlg, [&] { dlg.SendMessage(WM_CLOSE); });
    EXPECT_EQ(dlg.commands, (std::vector<WString>{TEXT("netsh wlan set hostednetwork mode=allow"),
                                                  TEXT("netsh wlan set hostednetwork mode=disallow")}));

    HotspotDlg escaped;
    // Escape ends the dialog without that path, so only the start-up allow is recorded.
    ui::test::RunModal(escaped, [&] { ui::test::PressKey(escaped, ui::test::Key::Escape); });
    EXPECT_EQ(escaped.commands, std::vector<WString>{TEXT("netsh wlan set hostednetwork mode=allow")});
}

TEST_F(InitTest, AFailingManagerLeavesTheWindowUsableAndNotReady) {
    static const struct {
        const char* call;
        const WCHAR* line;
    } kCases[] = {
        {"WlanOpenHandle", TEXT("Failed to initialize WiFi manager.")},
        {"WlanRegisterNotification", TEXT("Failed to initialize WiFi manager.")},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.call);
        // Fires once, on the first such call this window makes; either failure must leave no
        // notification sink and a client list with no columns.
        m_service.SetFault(c.call, 31, sim::FaultMode::Once);
        HotspotDlg window;
        ui::test::RunModal(window, [&] {
            EXPECT_EQ(window.m_pNotificationSink, nullptr);
            EXPECT_EQ(window.m_ListClients.GetColumnCount(), 0);
        });
        EXPECT_TRUE(Logged(c.line));
    }
}

TEST_F(InitTest, AConnectionThatCannotBeReadIsLeftOutAndNamedInOneBox) {
    static const struct {
        const char* call;
        const WCHAR* named; // as the box names it
    } kCases[] = {
        // Without its properties the connection has no name to show.
        {"GetProperties", TEXT("A connection whose name cannot be read. Error code 80070005.")},
        {"get_INetSharingConfigurationForINetConnection", TEXT("Ethernet. Error code 80070005.")},
        {"get_SharingEnabled", TEXT("Ethernet. Error code 80070005.")},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.call);
        // Fresh connections each case so that faults do not pile up; the fault hits only Ethernet,
        // on every call, so only "Ethernet 2" stays listed.
        WriteMachine(sim::FreshMachine().connections);
        ArmFault(c.call, E_ACCESSDENIED, /*once=*/false, GuidOf("Ethernet"));
        m_boxes.clear();
        // The fixed heading plus the case's naming; when GetProperties fails the name itself is
        // unreadable, so a placeholder describes the connection.
        const WString box =
            WString(TEXT("These network connections cannot be read, so they are left out of the "
                         "Internet Source list:\n")) +
            c.named;
        HotspotDlg window;
        ui::test::RunModal(window, [&] {
            // The others stay, and the hotspot is set up as usual.
            std::vector<WString> items;
            for (int item = 0; item < window.m_ComboSource.GetCount(); ++item) {
                CString text;
                window.m_ComboSource.GetLBText(item, text);
                items.push_back(text);
            }
            EXPECT_EQ(items, std::vector<WString>{TEXT("Ethernet 2")});
            EXPECT_TRUE(window.m_ComboSource.IsWindowEnabled());
            EXPECT_NE(window.m_pNotificationSink, nullptr);
            EXPECT_EQ(window.m_ListClients.GetColumnCount(), 3);
            EXPECT_EQ(BoxTexts(), std::vector<WString>{box});

            // Told once: a refresh that finds the same says nothing more.
            ui::test::ClickButton(window.m_BtnRefresh);
            // The refresh finds the same unreadable connection; the count staying at 1 shows it is
            // reported only once.
            EXPECT_EQ(BoxTexts().size(), 1u);
        });
        // The activity line names the connection with the same text as the box.
        EXPECT_TRUE(Logged(WString(TEXT("Cannot read the connection ")) + c.named));
    }
}

TEST_F(InitTest, WithoutASharingManagerTheHotspotWorksWithoutIcsControls) {
    // As under an emulator that has no sharing service: its class is not registered.
    ArmFault("CoCreateInstance", static_cast<HRESULT>(0x80040154), /*once=*/false);
    // Creating the sharing manager fails on every call, yet the wireless manager still starts and
    // the client list still gets its three columns.
    WithWindow([&] {
        EXPECT_TRUE(Logged(TEXT("Failed to initialize ICS manager.")));
        EXPECT_TRUE(Logged(TEXT("Successfully initialized WiFi manager.")));
        EXPECT_FALSE(dlg.m_bIcsUsable);
        EXPECT_FALSE(dlg.m_ComboSource.IsWindowEnabled());
        EXPECT_EQ(dlg.m_ListClients.GetColumnCount(), 3);
        EXPECT_TRUE(BoxTexts().empty());

        // Start and Stop both work with the source list kept disabled and no box shown.
        ClickStart();
        EXPECT_TRUE(BoxTexts().empty());
        EXPECT_TRUE(dlg.m_bHostedNetworkStarted);
        EXPECT_FALSE(dlg.m_ComboSource.IsWindowEnabled());
        ClickStop();
        EXPECT_FALSE(dlg.m_ComboSource.IsWindowEnabled());
    });
}

TEST_F(InitTest, AHostedNetworkThatCannotBeUsedIsExplainedOnceAtStartUp) {
    constexpr WCHAR kNoService[] = TEXT(
        "The wireless service is not running, so there is no Wi-Fi adapter to host the network: this ")
        TEXT("computer may have none, or the service has been stopped. Start the wireless service, or use a ")
            TEXT("computer with a Wi-Fi adapter.\n\nThe service has not been started. Error code 80070426.");
    constexpr WCHAR kUnavailable[] = TEXT(
        "The hosted network is not available: this Wi-Fi adapter's driver cannot host a network, or the ")
        TEXT("adapter is switched off. Switch Wi-Fi on, or use an adapter whose driver supports the hosted ")
            TEXT("network.\n\nThe resource is not in the correct state to perform the requested operation. ")
                TEXT("Error code 8007139f.");
    static const struct {
        const char* what;
        std::function<void(sim::WlanService&)> arrange;
        const WCHAR* box; // null: none
        bool diagnosed;   // whether the machine still finds a problem afterwards (a failure once has passed)
    } kCases[] = {
        {"no wireless service",
         [](sim::WlanService& s) { s.SetFault("WlanOpenHandle", 1062, sim::FaultMode::Once); }, kNoService,
         false},
        {"radio unavailable", [](sim::WlanService& s) { s.SetRadio(false); }, kUnavailable, true},
        {"a usable hosted network", [](sim::WlanService& s) { s.SetRadio(true); }, nullptr, false},
    };
    // The design's box stays as it is; the diagnosis box comes after it while something is still wrong.
    const auto isDiagnosis = [](const WString& text) {
        // Diagnosis boxes are told apart by their fixed opening text.
        return text.starts_with(TEXT("What stops the hotspot, and what to do:"));
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // The service persists across cases: the second case switches the radio off and the third
        // switches it back on.
        c.arrange(m_service);
        m_boxes.clear();
        HotspotDlg window;
        ui::test::RunModal(window, [&] {
            std::vector<WString> texts = BoxTexts();
            // E.g. radio unavailable: 1 box for the failure plus 1 diagnosis = 2; no service: 1,
            // because the one-time fault has passed by the time of diagnosis; usable: 0.
            EXPECT_EQ(texts.size(), (c.box != nullptr ? 1u : 0u) + (c.diagnosed ? 1u : 0u));
            if (!texts.empty()) {
                EXPECT_EQ(texts.front(), c.box);
                // The first box must be owned by this window.
                EXPECT_EQ(m_boxes.front().owner, window.GetSafeHwnd());
                EXPECT_EQ(isDiagnosis(texts.back()), c.diagnosed);
            }
            // Cleared so that the start's boxes are counted on their own.
            m_boxes.clear();
            // Only start-up tells it; a start afterwards shows its own failure alone, and the diagnosis.
            if (c.box != nullptr) {
                // Forced enabled so that the click reaches the start handler whatever state
                // start-up left the button in.
                window.m_BtnStart.EnableWindow(TRUE);
                ui::test::ClickButton(window.m_BtnStart);
                texts = BoxTexts();
                // One failure box, followed by a diagnosis last while the problem persists: 2 with
                // the radio off, 1 once the service fault has passed.
                EXPECT_EQ(texts.size(), c.diagnosed ? 2u : 1u);
                EXPECT_FALSE(texts.empty() || isDiagnosis(texts.front()));
                EXPECT_EQ(!texts.empty() && isDiagnosis(texts.back()), c.diagnosed);
            }
        });
    }
}

} // namespace
} // namespace pondwick::test
