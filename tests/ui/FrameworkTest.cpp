/*
 * Exercises the dialog framework through ProbeDialog: message-map routing, data exchange when
 * Enter presses the default button, timers, list view and combo box bookkeeping, link markup and
 * accessibility, message boxes and wait cursors, tab order, and what fails once the window is
 * gone. Each fixture test starts the toolkit with ProbeResources and gets a fresh dialog and box
 * record. Test bodies run inside RunModal while the dialog is shown, or inside RunModalUntilEnded,
 * which also returns the code the dialog ended with. Most checks on the dialog's records come
 * after the run returns.
 */
#include "platform/ui/app.h"
#include "platform/ui/message_box.h"
#include "platform/ui/testing.h"
#include "platform/ui/wait_cursor.h"
#include "ui/ProbeDialog.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

namespace test = pondwick::ui::test;

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::StartToolkit(ProbeResources());
        // Records every message-box request and answers IDOK, so no box waits for a user, while
        // other kinds of modal request get nullopt; TearDown clears the hook because this lambda
        // captures this.
        pondwick::ui::SetModalHook(
            [this](const pondwick::ui::ModalRequest& request) -> std::optional<INT_PTR> {
                if (request.kind == pondwick::ui::ModalRequest::Kind::MessageBox) {
                    boxes.push_back(request);
                    return IDOK;
                }
                return std::nullopt;
            });
    }
    void TearDown() override { pondwick::ui::SetModalHook({}); }

    ProbeDialog dlg;
    std::vector<pondwick::ui::ModalRequest> boxes;
};

// Both clicks reach OnButton through the map's BN_CLICKED entry, and the link click reaches OnLink
// through its NM_CLICK entry, which copies the header with the sender's id, code and window.
TEST_F(FrameworkTest, MessageMapRoutesCommandsAndLinkClicks) {
    test::RunModal(dlg, [&] {
        test::ClickButton(*dlg.GetDlgItem(kProbeButton));
        test::ClickButton(*dlg.GetDlgItem(kProbeButton));
        test::ClickLink(*dlg.GetDlgItem(kProbeLink));
    });
    EXPECT_EQ(dlg.clicks, 2);
    ASSERT_EQ(dlg.links.size(), 1u);
    EXPECT_EQ(dlg.links[0].idFrom, static_cast<UINT_PTR>(kProbeLink));
    EXPECT_EQ(dlg.links[0].code, NM_CLICK);
    EXPECT_NE(dlg.links[0].hwndFrom, nullptr);
}

// Enter presses IDOK, the template's default button, whose exchange reads 12 from the edit into
// value and ends the dialog with IDOK.
TEST_F(FrameworkTest, EnterPressesTheDefaultButtonWhichSavesAndEnds) {
    const INT_PTR result = test::RunModalUntilEnded(dlg, [&] {
        test::TypeText(dlg.edit, TEXT("12"));
        dlg.edit.SetFocus();
        test::PressKey(dlg, test::Key::Enter);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.value, 12);
}

TEST_F(FrameworkTest, AFailedExchangeKeepsTheDialogOpen) {
    test::RunModal(dlg, [&] {
        test::TypeText(dlg.edit, TEXT("twelve"));
        // "twelve" fails the integer exchange, so the framework shows an exclamation box, which
        // the hook records, and keeps the dialog open with value still 0.
        test::PressKey(dlg, test::Key::Enter);
        EXPECT_FALSE(test::HasEnded(dlg));
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, TEXT("Enter an integer."));
    EXPECT_EQ(boxes[0].type & MB_ICONEXCLAMATION, MB_ICONEXCLAMATION);
    EXPECT_EQ(dlg.value, 0);
}

TEST_F(FrameworkTest, TimersDeliverTheirIdAndRefuseCallbacks) {
    const INT_PTR result = test::RunModalUntilEnded(dlg, [&] {
        int procedure = 0;
        // A non-null timer procedure is refused with 0. A null one returns its id, 7. The WM_TIMER
        // then reaches WindowProc with wParam 7, and since endAfter is 1 it ends the dialog with 7
        // after recording exactly one message.
        EXPECT_EQ(dlg.SetTimer(9, 1, &procedure), 0u);
        EXPECT_EQ(dlg.SetTimer(7, 1, nullptr), 7u);
    });
    EXPECT_EQ(result, 7);
    ASSERT_EQ(dlg.seen.size(), 1u);
    EXPECT_EQ(dlg.seen[0].message, WM_TIMER);
}

TEST_F(FrameworkTest, ListViewKeepsColumnsItemsTextsAndData) {
    test::RunModal(dlg, [&] {
        CListCtrl& list = dlg.list;
        EXPECT_EQ(list.InsertColumn(0, TEXT("MAC"), LVCFMT_LEFT, 80), 0);
        EXPECT_EQ(list.InsertColumn(1, TEXT("IP"), LVCFMT_LEFT, 60), 1);
        EXPECT_EQ(list.GetColumnCount(), 2);
        EXPECT_EQ(list.InsertItem(0, TEXT("AA")), 0);
        EXPECT_EQ(list.InsertItem(5, TEXT("BB")), 1); // past the end appends
        EXPECT_TRUE(list.SetItemText(1, 1, TEXT("10.0.0.2")));
        EXPECT_FALSE(list.SetItemText(1, 2, TEXT("no such column")));
        EXPECT_FALSE(list.SetItemText(7, 0, TEXT("no such item")));
        EXPECT_TRUE(list.SetItemData(1, 0xBEEF));
        EXPECT_EQ(list.GetItemText(1, 0), TEXT("BB"));
        EXPECT_EQ(list.GetItemText(1, 1), TEXT("10.0.0.2"));
        EXPECT_EQ(list.GetItemText(0, 1), TEXT(""));
        EXPECT_EQ(list.FindItemByData(0xBEEF), 1);
        // The second argument is the row the search starts after: starting past row 1, it finds
        // nothing even though row 1 holds the data.
        EXPECT_EQ(list.FindItemByData(0xBEEF, 1), -1);
        EXPECT_TRUE(list.DeleteItem(0));
        // Deleting row 0 moves BB, with its data, down to index 0.
        EXPECT_EQ(list.FindItemByData(0xBEEF), 0);
        EXPECT_FALSE(list.DeleteItem(3));
        // Returns the previous extended style, which is 0 on a fresh list.
        EXPECT_EQ(list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT), 0u);
        EXPECT_EQ(list.GetExtendedStyle(), LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        EXPECT_TRUE(list.DeleteAllItems());
        EXPECT_EQ(list.GetItemCount(), 0);
    });
}

TEST_F(FrameworkTest, ComboBoxKeepsItemsAndTheirData) {
    test::RunModal(dlg, [&] {
        CComboBox& combo = dlg.combo;
        EXPECT_EQ(combo.GetCurSel(), CB_ERR);
        EXPECT_EQ(combo.AddString(TEXT("Ethernet")), 0);
        EXPECT_EQ(combo.AddString(TEXT("Mobile")), 1);
        // Inserting at 0 shifts the others, giving None, Ethernet, Mobile, so index 2 is Mobile.
        EXPECT_EQ(combo.InsertString(0, TEXT("None")), 0);
        EXPECT_EQ(combo.SetItemData(2, 42), 0);
        EXPECT_EQ(combo.GetItemData(2), 42u);
        EXPECT_EQ(combo.SetItemData(9, 1), CB_ERR);
        EXPECT_EQ(combo.SetCurSel(2), 2);
        CString text;
        combo.GetLBText(combo.GetCurSel(), text);
        EXPECT_EQ(text, TEXT("Mobile"));
        // An out-of-range selection fails and also clears the current one.
        EXPECT_EQ(combo.SetCurSel(5), CB_ERR);
        EXPECT_EQ(combo.GetCurSel(), CB_ERR);
        combo.ResetContent();
        EXPECT_EQ(combo.GetCount(), 0);
    });
}

TEST_F(FrameworkTest, LinkAndStaticTextsKeepTheirMarkup) {
    test::RunModal(dlg, [&] {
        CString text;
        dlg.GetDlgItem(kProbeLink)->GetWindowText(text);
        // The window text keeps the link tags and the ampersand; the accessible name drops only
        // the tags.
        EXPECT_EQ(text, TEXT("Read <a>this</a> & go"));
        for (const auto& control : test::Controls(dlg)) {
            if (control.id == kProbeLink) {
                EXPECT_EQ(control.accessibleName, TEXT("Read this & go"));
            }
        }
    });
}

TEST_F(FrameworkTest, BoxesAndWaitCursorsCanBeNested) {
    EXPECT_EQ(MessageBoxW(nullptr, TEXT("Plain"), nullptr, MB_ICONERROR), IDOK);
    EXPECT_EQ(AfxMessageBox(TEXT("Framework")), IDOK);
    ASSERT_EQ(boxes.size(), 2u);
    // A box given no caption is recorded without one; AfxMessageBox supplies a caption and an
    // exclamation icon by default.
    EXPECT_FALSE(boxes[0].hasCaption);
    EXPECT_EQ(boxes[0].type, MB_ICONERROR);
    EXPECT_EQ(boxes[1].type, MB_ICONEXCLAMATION);
    EXPECT_TRUE(boxes[1].hasCaption);

    {
        CWaitCursor outer;
        dlg.BeginWaitCursor();
        EXPECT_EQ(pondwick::ui::WaitCursorDepth(), 2);
        dlg.EndWaitCursor();
        // Depth stays at 1 because the outer CWaitCursor holds its level until its scope ends.
        dlg.EndWaitCursor(); // one too many does nothing
        EXPECT_EQ(pondwick::ui::WaitCursorDepth(), 1);
    }
    EXPECT_EQ(pondwick::ui::WaitCursorDepth(), 0);
}

// A box waits for the user, so it shows the arrow even when busy work under the wait cursor raises it; the
// busy work gets its cursor back afterwards.
TEST_F(FrameworkTest, BoxesShowTheArrowOverTheWaitCursor) {
    std::vector<test::Cursor> seen;
    // Replaces the fixture's hook for this test and records the cursor showing at the moment each
    // box would appear.
    pondwick::ui::SetModalHook([&](const pondwick::ui::ModalRequest&) -> std::optional<INT_PTR> {
        seen.push_back(test::CurrentCursor());
        return IDOK;
    });
    {
        CWaitCursor busy;
        EXPECT_EQ(test::CurrentCursor(), test::Cursor::Wait);
        MessageBoxW(nullptr, TEXT("Failed"), nullptr, MB_ICONERROR);
        AfxMessageBox(TEXT("Enter an integer."));
        EXPECT_EQ(test::CurrentCursor(), test::Cursor::Wait);
    }
    // Both boxes saw the arrow while busy held the wait cursor, and the wait cursor was back after
    // them.
    EXPECT_EQ(seen, (std::vector<test::Cursor>{test::Cursor::Arrow, test::Cursor::Arrow}));
    EXPECT_EQ(test::CurrentCursor(), test::Cursor::Arrow);
}

// Tab leaves a list view with rows for the next tab stop, and Shift+Tab for the one before.
TEST_F(FrameworkTest, TabLeavesAListViewWithRows) {
    test::RunModal(dlg, [&] {
        dlg.list.InsertColumn(0, TEXT("MAC"), LVCFMT_LEFT, 80);
        dlg.list.InsertItem(0, TEXT("AA"));
        dlg.list.InsertItem(1, TEXT("BB"));
        dlg.list.SetFocus();
        // Tab follows the template's control order of edit, combo, list, link, button and OK, so
        // Tab from the list lands on the link and Shift+Tab on the combo.
        test::PressKey(dlg, test::Key::Tab);
        EXPECT_EQ(test::FocusedControlId(dlg), kProbeLink);
        dlg.list.SetFocus();
        test::PressKey(dlg, test::Key::ShiftTab);
        EXPECT_EQ(test::FocusedControlId(dlg), kProbeCombo);
    });
}

// A list view's client area leaves out its border: columns that share it fit without a scroll bar.
TEST_F(FrameworkTest, ListViewClientAreaLeavesOutTheBorder) {
    test::RunModal(dlg, [&] {
        CRect client;
        dlg.list.GetClientRect(&client);
        for (const auto& control : test::Controls(dlg)) {
            if (control.id == kProbeList) {
                // The client area is smaller in both directions than the control's bounds because
                // the WS_BORDER is left out.
                EXPECT_LT(client.Width(), control.bounds.right - control.bounds.left);
                EXPECT_LT(client.Height(), control.bounds.bottom - control.bounds.top);
            }
        }
        for (int column = 0; column < 3; ++column) {
            // Three columns of client.Width() / 3 each fit together: at a width of 100 each gets
            // 33, 99 in all.
            dlg.list.InsertColumn(column, TEXT("C"), LVCFMT_LEFT, client.Width() / 3);
        }
        dlg.list.InsertItem(0, TEXT("AA"));
        EXPECT_FALSE(test::ShowsHorizontalScrollBar(dlg.list));
    });
}

// Assistive tools press a link through its action, as a click does, and not while it is disabled; its name
// follows its text.
TEST_F(FrameworkTest, LinksOfferTheirPressToAssistiveTools) {
    test::RunModal(dlg, [&] {
        CWnd& link = *dlg.GetDlgItem(kProbeLink);
        // A disabled link ignores the press, so the count stays 1; after new text, its accessible
        // name follows without the tags.
        EXPECT_TRUE(test::PressAccessibly(link));
        EXPECT_EQ(dlg.links.size(), 1u);
        link.EnableWindow(FALSE);
        test::PressAccessibly(link);
        EXPECT_EQ(dlg.links.size(), 1u);
        link.SetWindowText(TEXT("<a>Other</a> text"));
        for (const auto& control : test::Controls(dlg)) {
            if (control.id == kProbeLink) {
                EXPECT_EQ(control.accessibleName, TEXT("Other text"));
            }
        }
    });
}

TEST_F(FrameworkTest, MissingTemplatesAndGoneWindowsFailQuietly) {
    CDialog missing(12345);
    // 12345 names no template in ProbeResources, so DoModal fails with -1.
    EXPECT_EQ(missing.DoModal(), -1);

    HWND window = nullptr;
    test::RunModal(dlg, [&] { window = dlg.GetSafeHwnd(); });
    ASSERT_NE(window, nullptr);
    // After RunModal returns, the saved handle has no window: posting fails, SetTimer returns 0
    // and GetDlgItem gives null.
    EXPECT_EQ(PostMessageW(window, WM_APP + 5, 0, 0), FALSE);
    EXPECT_EQ(dlg.SetTimer(1, 10, nullptr), 0u);
    EXPECT_EQ(dlg.GetDlgItem(kProbeEdit), nullptr);
}

} // namespace
