// The client list's device menu and the blocked devices' box.
#include "extras/DeviceMenu.h"

#include "ExtrasFixture.h"
#include "platform/ui/data_exchange.h"
#include "res/resource.h"

namespace pondwick::test {
namespace {

// The three ways a person asks for the row's menu: a right click on the row, or one of two keys
// pressed while the row is selected and focused.
enum class Ask { RightButton, MenuKey, ShiftF10 };

// Flattens a menu to one string per item so one comparison checks both text and state: a separator
// reads "-" and a greyed item gets " (grey)" appended, so a grey "&Kick" reads "&Kick (grey)".
std::vector<WString> Texts(const std::vector<CMenu::Item>& items) {
    std::vector<WString> texts;
    for (const CMenu::Item& item : items) {
        texts.push_back((item.flags & MF_SEPARATOR) != 0
                            ? WString(TEXT("-"))
                            : item.text +
                                  ((item.flags & MF_GRAYED) != 0 ? WString(TEXT(" (grey)")) : WString()));
    }
    return texts;
}

// Each way of asking for the menu acts on the row it is about, and each action is one activity line.
TEST_F(ExtrasTest, TheRowsMenuKicksOrBlocksItsDevice) {
    // Each case gives how the menu is asked for, the item the faked menu answers with, and the
    // recorded call and activity line that answer must produce.
    static const struct {
        Ask ask;
        UINT item;
        const char* call;
        const WCHAR* line;
    } kCases[] = {
        {Ask::RightButton, extras::kKickItem, "kick", TEXT("Kicked device \"02-AA-BB-CC-DD-01\"")},
        {Ask::MenuKey, extras::kBlockItem, "block", TEXT("Blocked device \"02-AA-BB-CC-DD-01\"")},
        {Ask::ShiftF10, extras::kKickItem, "kick", TEXT("Kicked device \"02-AA-BB-CC-DD-01\"")},
    };
    WithWindow([&] {
        JoinAndWait({kMacA, kMacB});
        for (const auto& c : kCases) {
            // Both records are cleared per case so the size checks below count only this case's
            // menu and call.
            m_calls.clear();
            m_menus.clear();
            AnswerMenusWith(c.item);
            if (c.ask == Ask::RightButton) {
                // Row 1 is kMacB's row, the second to join, which is why kAddressB and its MAC
                // text are expected.
                ui::test::RightClickRow(dlg.m_ListClients, 1);
            } else {
                // A key press carries no pointer position, so row 1 is made selected and focused
                // and the list takes focus before the key is sent.
                dlg.m_ListClients.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                dlg.m_ListClients.SetFocus();
                ui::test::PressKey(dlg,
                                   c.ask == Ask::MenuKey ? ui::test::Key::Menu : ui::test::Key::ShiftF10);
            }
            // The streamed case number names which way of asking failed.
            ASSERT_EQ(m_menus.size(), 1u) << static_cast<int>(c.ask);
            EXPECT_EQ(Texts(m_menus[0]), (std::vector<WString>{TEXT("&Kick"), TEXT("&Block")}));
            ASSERT_EQ(m_calls.size(), 1u);
            // The fixture's fake actions record their name with the MAC, so this checks that the
            // right action reached the right device.
            EXPECT_EQ(m_calls[0], std::make_pair(std::string(c.call), kAddressB));
            EXPECT_TRUE(Logged(c.line));
        }
        // The fixture's kick and block only record the call and send no leave event, so both
        // joined rows are still listed after all three cases.
        EXPECT_EQ(dlg.m_ListClients.GetItemCount(), 2); // the machine's leave notification removes a row
    });
}

// Where the machine can do neither, both items are grey with the reason beneath, and nothing reaches it.
TEST_F(ExtrasTest, KickAndBlockAreGreyWithTheReasonWhereTheMachineCannot) {
    // Both capabilities are switched off in the fake's table; the fixture's whyUnsupported
    // supplies the reason line shown under the items.
    m_supports[devices::Capability::Kick] = false;
    m_supports[devices::Capability::Block] = false;
    WithWindow([&] {
        JoinAndWait({kMacA});
        // The menu is answered with Kick anyway; the empty m_calls below shows that a grey item
        // reaches nothing.
        AnswerMenusWith(extras::kKickItem);
        ui::test::RightClickRow(dlg.m_ListClients, 0);
        ASSERT_EQ(m_menus.size(), 1u);
        EXPECT_EQ(Texts(m_menus[0]),
                  (std::vector<WString>{TEXT("&Kick (grey)"), TEXT("&Block (grey)"), TEXT("-"),
                                        TEXT("The hosted network has no such control. (grey)")}));
        EXPECT_TRUE(m_calls.empty());
        EXPECT_FALSE(Logged(TEXT("Kicked device \"02-11-22-33-44-55\"")));
    });
}

// The box lists every blocked MAC; Unblock lets the chosen one back, with one activity line.
TEST_F(ExtrasTest, TheBlockedDevicesBoxUnblocksTheChosenDevice) {
    // The fake queryBlocked returns this list as is, A then B, which is the order expected in the
    // box.
    m_blocked = {kAddressA, kAddressB};
    std::vector<WString> shown;
    // Runs while the box is modal; afterwards the fixture's hook ends it with Cancel.
    m_onBox = [&](CDialog& box) {
        CListCtrl list;
        // Data exchange with FALSE attaches the local list object to the box's list control so the
        // test can read and select its rows.
        CDataExchange dx(&box, FALSE);
        DDX_Control(&dx, IDC_LIST_DEVICES, list);
        for (int row = 0; row < list.GetItemCount(); ++row) {
            shown.push_back(list.GetItemText(row, 0));
        }
        // Selects row 1 (B) and clears row 0 so that B is the only chosen device.
        list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        list.SetItemState(0, 0, LVIS_SELECTED);
        ui::test::ClickButton(*box.GetDlgItem(IDC_BTN_UNBLOCK));
        EXPECT_EQ(list.GetItemCount(), 1);
        EXPECT_EQ(list.GetItemText(0, 0), TEXT("02-11-22-33-44-55"));
    };
    // The box is opened from the window menu; its effects are checked once the window is gone.
    WithWindow([&] { ASSERT_TRUE(ui::test::ChooseWindowMenuItem(dlg, TEXT("&Blocked Devices..."))); });
    EXPECT_EQ(m_boxTemplates, std::vector<UINT>{IDD_BLOCKED_DEVICES});
    EXPECT_EQ(shown, (std::vector<WString>{TEXT("02-11-22-33-44-55"), TEXT("02-AA-BB-CC-DD-01")}));
    ASSERT_EQ(m_calls.size(), 1u);
    EXPECT_EQ(m_calls[0], std::make_pair(std::string("unblock"), kAddressB));
    EXPECT_TRUE(Logged(TEXT("Unblocked device \"02-AA-BB-CC-DD-01\"")));
}

} // namespace
} // namespace pondwick::test
