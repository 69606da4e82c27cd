// The History box, the new-device alerts as the window raises them, and the QR box.
#include "ExtrasFixture.h"
#include "extras/QrBox.h"
#include "history/DeviceHistory.h"
#include "invite/WifiQr.h"
#include "platform/ui/data_exchange.h"
#include "res/resource.h"

namespace pondwick::test {
namespace {

using namespace std::chrono_literals;

std::vector<WString> Column(CListCtrl& list, int column) {
    std::vector<WString> cells;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        cells.push_back(list.GetItemText(row, column));
    }
    return cells;
}

// Only a device never seen before alerts; switched off from the window menu, none does, and the switch is
// kept in the history for the next run.
TEST_F(ExtrasTest, NewDevicesAlertUntilSwitchedOff) {
    WithWindow([&] {
        JoinAndWait({kMacA});
        m_now += extras::kAlertNameWait;
        WaitFor([&] { return !m_notifications.empty(); });
        EXPECT_EQ(m_notifications[0].first, extras::NewDeviceAlerts::Title());
        EXPECT_NE(m_notifications[0].second.find(TEXT("02-11-22-33-44-55")), WString::npos);

        Station(false, kMacA);
        WaitFor([&] { return dlg.m_ListClients.GetItemCount() == 0; });
        JoinAndWait({kMacA}); // known now
        EXPECT_EQ(ui::test::WindowMenuItemFlags(dlg, TEXT("New-Device &Alerts")),
                  static_cast<long>(MF_CHECKED));
        ASSERT_TRUE(ui::test::ChooseWindowMenuItem(dlg, TEXT("New-Device &Alerts")));
        EXPECT_EQ(ui::test::WindowMenuItemFlags(dlg, TEXT("New-Device &Alerts")), 0);
        JoinAndWait({kMacB}); // new, but alerts are off
        m_now += extras::kAlertNameWait;
        // The refresh has run past the wait once B's row counts it.
        WaitFor(
            [&] { return dlg.m_ListClients.GetItemText(1, extras::kFirstUsageColumn + 3) == TEXT("0:05"); });
    });
    EXPECT_EQ(m_notifications.size(), 1u);
    std::string error;
    const auto history = history::DeviceHistory::Open(history::DeviceHistory::DefaultPath(), error);
    ASSERT_TRUE(history) << error;
    EXPECT_FALSE(history->GetFlag(extras::kAlertsFlag, true));
}

// The box lists every device that joined; a label given there sticks to the MAC; Forget removes one, Clear
// removes all once the person says yes.
TEST_F(ExtrasTest, TheHistoryBoxRenamesForgetsAndClears) {
    std::vector<std::vector<WString>> macs;
    std::vector<WString> names;
    m_onBox = [&](CDialog& box) {
        if (box.GetTemplateId() == IDD_RENAME_DEVICE) {
            ui::test::TypeText(*box.GetDlgItem(IDC_EDIT_LABEL), TEXT("Mia's phone"));
            ui::test::ClickButton(*box.GetDlgItem(IDOK));
            return;
        }
        CListCtrl list;
        CDataExchange dx(&box, FALSE);
        DDX_Control(&dx, IDC_LIST_DEVICES, list);
        macs.push_back(Column(list, 1));
        const int rowA = macs.back()[0] == TEXT("02-11-22-33-44-55") ? 0 : 1;
        list.SetItemState(rowA, LVIS_SELECTED, LVIS_SELECTED);
        list.SetItemState(1 - rowA, 0, LVIS_SELECTED);
        ui::test::ClickButton(*box.GetDlgItem(IDC_BTN_RENAME));
        names = Column(list, 0);
        macs.push_back(Column(list, 1));
        list.SetItemState(list.GetNextItem(-1, LVNI_SELECTED), 0, LVIS_SELECTED);
        list.SetItemState(1 - rowA, LVIS_SELECTED, LVIS_SELECTED);
        ui::test::ClickButton(*box.GetDlgItem(IDC_BTN_FORGET));
        macs.push_back(Column(list, 1));
        m_answer = IDNO;
        ui::test::ClickButton(*box.GetDlgItem(IDC_BTN_CLEAR));
        macs.push_back(Column(list, 1));
        m_answer = IDYES;
        ui::test::ClickButton(*box.GetDlgItem(IDC_BTN_CLEAR));
        macs.push_back(Column(list, 1));
    };
    WithWindow([&] {
        JoinAndWait({kMacA, kMacB});
        ASSERT_TRUE(ui::test::ChooseWindowMenuItem(dlg, TEXT("&History...")));
    });
    EXPECT_EQ(m_boxTemplates, (std::vector<UINT>{IDD_DEVICE_HISTORY, IDD_RENAME_DEVICE}));
    ASSERT_EQ(macs.size(), 5u);
    std::vector<WString> both = macs[0];
    std::sort(both.begin(), both.end());
    EXPECT_EQ(both, (std::vector<WString>{TEXT("02-11-22-33-44-55"), TEXT("02-AA-BB-CC-DD-01")}));
    const auto labelled = std::find(names.begin(), names.end(), WString(TEXT("Mia's phone")));
    ASSERT_NE(labelled, names.end());
    EXPECT_EQ(macs[1][static_cast<std::size_t>(labelled - names.begin())], TEXT("02-11-22-33-44-55"));
    EXPECT_EQ(macs[2], std::vector<WString>{TEXT("02-11-22-33-44-55")});
    EXPECT_EQ(macs[3], macs[2]); // "No" keeps them
    EXPECT_TRUE(macs[4].empty());
    EXPECT_EQ(m_questions.size(), 2u);
}

// The link sits between Show Password and Clear Fields; its box shows the code of the fields' network at a
// size a phone reads from arm's length, and the name and key in text.
TEST_F(ExtrasTest, TheQrLinkShowsTheNetworksCode) {
    GreyImage shown;
    CString text;
    m_onBox = [&](CDialog& box) {
        shown = ui::test::ShownImage(*box.GetDlgItem(IDC_STATIC_QR));
        box.GetDlgItem(IDC_STATIC_QR_TEXT)->GetWindowText(text);
    };
    WithWindow([&] {
        const std::vector<int> order = ui::test::TabOrder(dlg);
        const auto link = std::find(order.begin(), order.end(), extras::kQrLinkId);
        ASSERT_NE(link, order.end());
        ASSERT_TRUE(link != order.begin() && link + 1 != order.end());
        EXPECT_EQ(*(link - 1), IDC_LINK_SHOW_PASSWORD);
        EXPECT_EQ(*(link + 1), IDC_LINK_CLEAR_FIELDS);
        dlg.m_EditSsid.SetWindowText(TEXT("Cafe;Bar"));
        // From the keyboard, as from the mouse.
        dlg.GetDlgItem(extras::kQrLinkId)->SetFocus();
        ui::test::PressKey(dlg, ui::test::Key::Enter);
        EXPECT_EQ(m_boxTemplates.size(), 1u);
        ui::test::ClickLink(*dlg.GetDlgItem(extras::kQrLinkId));
    });
    EXPECT_EQ(m_boxTemplates, (std::vector<UINT>{IDD_QR_CODE, IDD_QR_CODE}));
    const auto matrix = invite::EncodeQr("WIFI:T:WPA;S:Cafe\\;Bar;P:first-secret;;");
    ASSERT_TRUE(matrix.has_value());
    ASSERT_GE(shown.width, 250);
    const int scale = shown.width / (matrix->size + 8);
    const invite::QrImage expected = invite::RenderQr(*matrix, scale);
    EXPECT_EQ(shown.width, expected.width);
    EXPECT_EQ(shown.height, expected.width);
    EXPECT_TRUE(shown.pixels == expected.pixels);
    EXPECT_EQ(text, TEXT("Network: Cafe;Bar\nPassword: first-secret"));
}

} // namespace
} // namespace pondwick::test
