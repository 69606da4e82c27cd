// The main window over the system's Mobile Hotspot, simulated: the same start and stop, rows from the
// system's clients, the system's reason in words after a failed start, and the client limit shown as the
// system's.
#include "app/PondwickDlg.h"
#include "clients/WlanDevice.h"
#include "platform/os/codepage.h"
#include "platform/sharing/backend.h"
#include "platform/sharing/windows/mobile_hotspot_sharing.h"
#include "platform/tethering/rules.h"
#include "platform/tethering/windows/backend.h"
#include "platform/ui/message_box.h"
#include "platform/ui/testing.h"
#include "platform/ui/tooltip.h"
#include "platform/wlansvc/backend.h"
#include "res/Resources.h"
#include "res/resource.h"
#include "support/BoxRecorder.h"
#include "support/TestEnvironment.h"
#include "tethering/windows/SimTethering.h"

#include <gtest/gtest.h>

namespace {

using pondwick::tethering::OutcomeOfStatus;
using pondwick::tethering::abi::TetheringOperationStatus;
using pondwick::tethering::testing::SimClient;

// Exposes the dialog's protected controls to the tests and turns the console tool and the
// window-thread pause into no-ops, so nothing outside the simulation runs.
class HotspotWindow : public CPondwickDlg {
public:
    using CPondwickDlg::m_BtnStart;
    using CPondwickDlg::m_BtnStop;
    using CPondwickDlg::m_ComboSource;
    using CPondwickDlg::m_EditMaxClients;
    using CPondwickDlg::m_ListClients;
    using CPondwickDlg::m_SpinMaxClients;
    using CPondwickDlg::m_StaticOnOff;

protected:
    void RunConsoleTool(LPCWSTR) override {}
    // The notifications that follow a start are awaited by the tests themselves.
    void PauseWindowThread(DWORD) override {}
};

// Declared as the fixture's first member so the toolkit starts before the window member is
// constructed, since members are built in declaration order.
struct ToolkitStarted {
    ToolkitStarted() { pondwick::ui::test::StartToolkit(pondwick::res::Module()); }
};

class MobileHotspotWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The machine's own sharing: the system shares for its hotspot.
        pondwick::sharing::SetSharingBackend(pondwick::sharing::CreateMobileHotspotSharing(*m_backend));
        // The wlansvc layer is pointed at the same tethering backend the sharing was built over,
        // so both work on one simulated state.
        pondwick::wlansvc::SetBackendForTesting(m_backend.get());
        // The neighbour table the window reads, as the system's tool prints it.
        CResolverHooks hooks;
        hooks.runCommand = [](LPCWSTR commandLine, std::string* output) {
            if (output != nullptr && CString(commandLine) == TEXT("arp -a")) {
                *output = "\r\nInterface: 192.168.137.1 --- 0x11\r\n"
                          "  Internet Address      Physical Address      Type\r\n"
                          "  192.168.137.11        02-11-22-33-44-01     dynamic\r\n";
            }
            return true;
        };
        // The hooks apply to devices created after this call, so they must be set before the
        // window opens.
        CWlanDevice::SetHooksForNewDevices(std::move(hooks));
    }
    // Undoes SetUp in reverse; both backends were given m_backend, which is destroyed after
    // TearDown, so they must be cleared here.
    void TearDown() override {
        CWlanDevice::SetHooksForNewDevices({});
        pondwick::wlansvc::SetBackendForTesting(nullptr);
        pondwick::sharing::SetSharingBackend(nullptr);
    }

    void WithWindow(const std::function<void()>& body) {
        bool ran = false;
        // RunModal runs the body while the dialog is up; ran catches a window that never opened,
        // where the body would otherwise be skipped silently.
        pondwick::ui::test::RunModal(m_window, [&] {
            ran = true;
            body();
        });
        EXPECT_TRUE(ran) << "the window did not open";
    }
    void SetClients(std::vector<SimClient> clients) {
        // Taken under the same mutex the simulated manager holds when it copies the clients for
        // the window.
        std::lock_guard lock(m_state.mutex);
        m_state.clients = std::move(clients);
    }
    bool Await(const std::function<bool()>& done) {
        // Pumps the window's messages until done holds or 10000 ms pass, and returns whether it
        // held.
        return pondwick::ui::test::ProcessMessagesUntil(done, 10000);
    }
    // Each connection's sharing as the machine holds it, by name.
    std::vector<std::pair<WString, pondwick::sharing::SharingSide>> Sharing() {
        std::vector<std::pair<WString, pondwick::sharing::SharingSide>> sides;
        std::vector<GUID> connections;
        auto& backend = pondwick::sharing::ActiveSharingBackend();
        EXPECT_EQ(backend.ListConnections(pondwick::sharing::EnumerationPass::First, &connections), S_OK);
        for (const GUID& connection : connections) {
            pondwick::sharing::ConnectionRecord record;
            EXPECT_EQ(backend.ReadConnection(connection, &record), S_OK);
            sides.emplace_back(record.name, record.sharing);
        }
        return sides;
    }
    CString OnOff() {
        CString text;
        m_window.m_StaticOnOff.GetWindowText(text);
        return text;
    }

    ToolkitStarted m_toolkit;
    pondwick::test::IsolatedSettings m_settings;
    pondwick::test::TempSimDirectory m_simDir;
    pondwick::tethering::testing::SimTetheringState m_state;
    pondwick::tethering::testing::SimActivation m_activation{m_state};
    // Built after m_activation, which it uses; it exists before SetUp runs, so SetUp can build the
    // sharing over it.
    std::unique_ptr<pondwick::wlansvc::Backend> m_backend =
        pondwick::tethering::CreateTetheringBackend(m_activation, 2000, 10);
    HotspotWindow m_window;
    // Every modal box is answered with IDOK and recorded, so a test can count the boxes shown.
    pondwick::test::BoxRecorder m_boxes{
        [](const pondwick::ui::ModalRequest&) { return std::optional<INT_PTR>(IDOK); }};
};

// The source list offers the connection the system shares, which the start then shares without a sharing
// manager.
TEST_F(MobileHotspotWindowTest, StartSharesTheSystemsConnectionShowsItsClientsAsRowsAndStopEndsIt) {
    WithWindow([&] {
        // The simulated internet profile is named "Ethernet", so that is the only source offered.
        ASSERT_EQ(m_window.m_ComboSource.GetCount(), 1);
        CString source;
        m_window.m_ComboSource.GetLBText(0, source);
        EXPECT_EQ(source, TEXT("Ethernet"));
        EXPECT_TRUE(m_window.m_ComboSource.IsWindowEnabled());
        pondwick::ui::test::ClickButton(m_window.m_BtnStart);
        ASSERT_TRUE(Await([&] { return OnOff() == TEXT("ON"); }));
        using Side = pondwick::sharing::SharingSide;
        // The start has made the source public and the hotspot's connection private.
        EXPECT_EQ(Sharing(), (std::vector<std::pair<WString, Side>>{{L"Ethernet", Side::Public},
                                                                    {L"Mobile Hotspot", Side::Private}}));
        // The MACs come with colons and with dashes; the rows show dashes either way.
        SetClients({{L"02:11:22:33:44:01", {L"192.168.137.11", L"alder-phone"}}, {L"02-11-22-33-44-02", {}}});
        ASSERT_TRUE(Await([&] { return m_window.m_ListClients.GetItemCount() == 2; }));
        EXPECT_EQ(m_window.m_ListClients.GetItemText(0, 0), TEXT("02-11-22-33-44-01"));
        // The host name is the one the system gave, for the address the neighbour table holds.
        EXPECT_TRUE(Await([&] { return m_window.m_ListClients.GetItemText(0, 2) == TEXT("alder-phone"); }))
            << pondwick::os::Utf16ToUtf8(m_window.m_ListClients.GetItemText(0, 2));
        EXPECT_EQ(m_window.m_ListClients.GetItemText(0, 1), TEXT("192.168.137.11"));
        SetClients({{L"02-11-22-33-44-02", {}}});
        ASSERT_TRUE(Await([&] { return m_window.m_ListClients.GetItemCount() == 1; }));
        SetClients({});
        pondwick::ui::test::ClickButton(m_window.m_BtnStop);
        ASSERT_TRUE(
            Await([&] { return OnOff() == TEXT("OFF") && m_window.m_ListClients.GetItemCount() == 0; }));
        EXPECT_TRUE(m_window.m_BtnStart.IsWindowEnabled());
        EXPECT_EQ(Sharing(), (std::vector<std::pair<WString, Side>>{{L"Ethernet", Side::Off},
                                                                    {L"Mobile Hotspot", Side::Off}}));
    });
    // No box appeared, and the simulated manager was asked exactly once to start and once to stop.
    EXPECT_TRUE(m_boxes.boxes.empty());
    std::lock_guard lock(m_state.mutex);
    EXPECT_EQ(m_state.startCalls, 1);
    EXPECT_EQ(m_state.stopCalls, 1);
}

// Each refusal of the system is the design's box with its code, then a box with the system's reason in words.
TEST_F(MobileHotspotWindowTest, AFailedStartIsItsCodeThenTheSystemsReasonInWords) {
    WithWindow([&] {
        for (std::int32_t status = 1; status <= 11; ++status) {
            {
                std::lock_guard lock(m_state.mutex);
                m_state.startStatus = static_cast<TetheringOperationStatus>(status);
            }
            // Cleared each round so that only this start's boxes are counted; they are counted
            // right after the click, with no waiting.
            m_boxes.boxes.clear();
            pondwick::ui::test::ClickButton(m_window.m_BtnStart);
            const auto outcome = OutcomeOfStatus(status);
            ASSERT_EQ(m_boxes.boxes.size(), 2u) << status;
            WCHAR code[80];
            // HRESULT_FROM_WIN32 places a Win32 code in the 0x8007 facility, so a code of 5 would
            // read "Error code 80070005."
            swprintf(code, 80, L"Failed to start the hosted network. Error code %x.",
                     static_cast<unsigned>(HRESULT_FROM_WIN32(outcome.error)));
            EXPECT_EQ(m_boxes.boxes[0].text, code);
            const std::string words = pondwick::os::Utf16ToUtf8(m_boxes.boxes[1].text);
            // The second box holds the status's words and, on an indented next line, its advice.
            EXPECT_NE(
                words.find("the Mobile Hotspot did not start: " + outcome.words + "\n    " + outcome.advice),
                std::string::npos)
                << words;
            // The start button comes back after each failure, so the next round can click it.
            EXPECT_TRUE(m_window.m_BtnStart.IsWindowEnabled()) << status;
        }
    });
}

TEST_F(MobileHotspotWindowTest, TheClientLimitIsTheSystemsAndSaysSo) {
    {
        std::lock_guard lock(m_state.mutex);
        // Set before the window opens, so the value shown is the one read at start-up.
        m_state.maxClientCount = 7;
    }
    WithWindow([&] {
        CString shown;
        m_window.m_EditMaxClients.GetWindowText(shown);
        EXPECT_EQ(shown, TEXT("7"));
        // The limit is read-only and the spin disabled, with both range ends at 7, so nothing can
        // move the value.
        EXPECT_NE(GetWindowLongW(m_window.m_EditMaxClients.GetSafeHwnd(), GWL_STYLE) & ES_READONLY, 0);
        EXPECT_FALSE(m_window.m_SpinMaxClients.IsWindowEnabled());
        int lower = 0;
        int upper = 0;
        m_window.m_SpinMaxClients.GetRange32(lower, upper);
        EXPECT_EQ(lower, 7);
        EXPECT_EQ(upper, 7);
        const CString why =
            TEXT("Windows sets how many devices its Mobile Hotspot takes; it cannot be changed here.");
        EXPECT_EQ(GetControlToolTip(m_window.m_EditMaxClients), why);
        EXPECT_EQ(GetControlToolTip(m_window.m_SpinMaxClients), why);
        // A start and stop enable the settings again; the limit stays the system's.
        pondwick::ui::test::ClickButton(m_window.m_BtnStart);
        ASSERT_TRUE(Await([&] { return OnOff() == TEXT("ON"); }));
        pondwick::ui::test::ClickButton(m_window.m_BtnStop);
        ASSERT_TRUE(Await([&] { return OnOff() == TEXT("OFF"); }));
        EXPECT_NE(GetWindowLongW(m_window.m_EditMaxClients.GetSafeHwnd(), GWL_STYLE) & ES_READONLY, 0);
        // With the range from 7 to 7, an up arrow leaves the value at 7 even though the controls
        // are enabled again.
        pondwick::ui::test::ClickArrow(m_window.m_SpinMaxClients, pondwick::ui::test::Arrow::Up);
        m_window.m_EditMaxClients.GetWindowText(shown);
        EXPECT_EQ(shown, TEXT("7"));
    });
    EXPECT_TRUE(m_boxes.boxes.empty());
}

} // namespace
