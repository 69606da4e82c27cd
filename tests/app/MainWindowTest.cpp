/*
 * Drives the real main window through the MainWindowTest fixture and checks its layout against the
 * dialog template, keyboard and tab behaviour, accessibility, validation messages, data exchange
 * for the client limit, and enabling rules. Each test runs its body inside the window's modal loop
 * through WithWindow or RunModalUntilEnded. The fixture records every modal request in dialogs and
 * boxes, and answers boxes other than the main window with OK, so nested boxes return at once.
 * Layout expectations are in dialog units and are converted to pixels with the window's own base
 * units.
 */
#include "app/MainWindowFixture.h"
#include "platform/os/codepage.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/dialog_template.h"
#include "res/resource.h"

#include <string>

namespace {

using pondwick::ui::ControlKind;
using pondwick::ui::test::ControlInfo;

// Several labels share IDC_STATIC, so for that id the label text picks the control; for any other
// id the first control with the id is returned and text is ignored. Returns null when nothing
// matches.
const ControlInfo* Find(const std::vector<ControlInfo>& controls, int id, const CString& text = {}) {
    for (const ControlInfo& control : controls) {
        if (control.id == id && (id != IDC_STATIC || control.text == text)) {
            return &control;
        }
    }
    return nullptr;
}

int Scale(int du, int base, int divisor) {
    // Converts dialog units to pixels, rounding to nearest: 14 units with base 13 and divisor 8
    // gives (182 + 4) / 8 = 23, where the exact value is 22.75.
    return (du * base + divisor / 2) / divisor;
}

// The far edge of a control at `at` dialog units, `size` long. The system's dialog manager maps position and
// size each on its own, so its edge may be a pixel off the scaled sum the Qt layer lays out.
int FarEdge(int at, int size, int base, int divisor) {
#ifdef _WIN32
    // For example, at 1 and size 1 with base 6 and divisor 4, each part scales to 2 and the edge
    // is 4, while Scale(2) gives 3.
    return Scale(at, base, divisor) + Scale(size, base, divisor);
#else
    return Scale(at + size, base, divisor);
#endif
}

// The images a loaded window icon carries: a Qt icon every size it ships in; a Windows icon handle the one
// image the system loaded, at its large-icon size.
std::vector<int> WindowIconSizes() {
#ifdef _WIN32
    return {GetSystemMetrics(SM_CXICON)};
#else
    return {256, 128, 96, 72, 64, 48, 32, 24, 16};
#endif
}

// Every row must match kind, text, required style bits, accessible name and pixel bounds; the
// up-down, its buddy and the source list are checked after the loop.
TEST_F(MainWindowTest, ControlsFollowTheTemplate) {
    static const struct {
        int id;
        ControlKind kind;
        const WCHAR* text; // as shown after start-up
        int x, y, cx, cy;  // dialog units
        DWORD style;       // styles that must be present
        const WCHAR* accessibleName;
    } kCases[] = {
        {IDC_STATIC, ControlKind::Static, TEXT("Network Name:"), 7, 10, 60, 8, SS_RIGHT | WS_GROUP,
         TEXT("Network Name:")},
        {IDC_EDIT_SSID, ControlKind::Edit, TEXT("PondwickHotspot"), 72, 7, 162, 14,
         WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, TEXT("Network Name:")},
        {IDC_STATIC, ControlKind::Static, TEXT("Password:"), 7, 26, 60, 8, SS_RIGHT | WS_GROUP,
         TEXT("Password:")},
        {IDC_EDIT_KEY, ControlKind::Edit, TEXT("SoftApDefault98760"), 72, 24, 162, 14,
         WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, TEXT("Password:")},
        {IDC_LINK_SHOW_PASSWORD, ControlKind::Link, TEXT("<a>Show Password</a>"), 72, 42, 60, 11, WS_TABSTOP,
         TEXT("Show Password")},
        {IDC_LINK_CLEAR_FIELDS, ControlKind::Link, TEXT("<a>Clear Fields</a>"), 189, 42, 45, 11, WS_TABSTOP,
         TEXT("Clear Fields")},
        {IDC_STATIC, ControlKind::Static, TEXT("Internet Source:"), 7, 58, 60, 8, SS_RIGHT | WS_GROUP,
         TEXT("Internet Source:")},
        {IDC_BTN_REFRESH, ControlKind::Button, TEXT(""), 213, 55, 21, 15, BS_ICON | WS_TABSTOP,
         TEXT("Refresh Internet sources")},
        {IDC_STATIC, ControlKind::Static, TEXT("Max Clients:"), 7, 75, 60, 8, SS_RIGHT | WS_GROUP,
         TEXT("Max Clients:")},
        {IDC_STATIC, ControlKind::Static, TEXT("Router Status:"), 130, 75, 78, 8, SS_RIGHT | WS_GROUP,
         TEXT("Router Status:")},
        {IDC_STATIC_ON_OFF, ControlKind::Static, TEXT("OFF"), 213, 75, 21, 8, SS_CENTER | WS_GROUP,
         TEXT("OFF")},
        {IDC_BTN_START, ControlKind::Button, TEXT("Start Pondwick"), 7, 93, 110, 14, WS_TABSTOP,
         TEXT("Start Pondwick")},
        {IDC_BTN_STOP, ControlKind::Button, TEXT("Stop Pondwick"), 124, 92, 110, 14, WS_TABSTOP,
         TEXT("Stop Pondwick")},
        {IDC_STATIC, ControlKind::Static, TEXT("Clients:"), 7, 115, 25, 8, WS_GROUP, TEXT("Clients:")},
        {IDC_LIST_CLIENTS, ControlKind::ListView, TEXT(""), 7, 128, 227, 97,
         WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_ALIGNLEFT, TEXT("Clients:")},
        {IDC_STATIC_STATUS, ControlKind::Static, TEXT("The hosted network is idle"), 82, 115, 152, 8,
         SS_RIGHT | WS_GROUP, TEXT("The hosted network is idle")},
    };
    WithWindow([&] {
        EXPECT_EQ(pondwick::ui::test::WindowTitle(dlg), TEXT("Brisleaf"));
        EXPECT_EQ(pondwick::ui::test::AccessibleName(dlg), TEXT("Brisleaf"));
        const auto metrics = pondwick::ui::test::DialogMetrics(dlg);
        // The template's client area is 241 by 232 dialog units, converted with the horizontal
        // base over 4 and the vertical base over 8.
        EXPECT_EQ(metrics.clientWidth, Scale(241, metrics.baseUnitX, 4));
        EXPECT_EQ(metrics.clientHeight, Scale(232, metrics.baseUnitY, 8));

        const auto controls = pondwick::ui::test::Controls(dlg);
        // Nineteen controls in all: the sixteen rows of kCases plus the limit edit, its up-down
        // and the source list.
        ASSERT_EQ(controls.size(), 19u);
        for (const auto& c : kCases) {
            // Passing the row's text lets each IDC_STATIC row find its own label rather than the
            // first static.
            const ControlInfo* control = Find(controls, c.id, c.text);
            ASSERT_NE(control, nullptr) << c.id;
            EXPECT_EQ(control->kind, c.kind) << c.id;
            EXPECT_EQ(control->text, c.text) << c.id;
            // Only the listed bits are required, so the control may carry other styles as well.
            EXPECT_EQ(control->style & c.style, c.style) << c.id;
            EXPECT_EQ(control->accessibleName, c.accessibleName) << c.id;
            EXPECT_EQ(control->bounds.left, Scale(c.x, metrics.baseUnitX, 4)) << c.id;
            EXPECT_EQ(control->bounds.top, Scale(c.y, metrics.baseUnitY, 8)) << c.id;
            EXPECT_EQ(control->bounds.right, FarEdge(c.x, c.cx, metrics.baseUnitX, 4)) << c.id;
            EXPECT_EQ(control->bounds.bottom, FarEdge(c.y, c.cy, metrics.baseUnitY, 8)) << c.id;
            // The status line starts hidden; every other listed control is visible after start-up.
            EXPECT_EQ(control->visible, c.id != IDC_STATIC_STATUS) << c.id;
        }

        // The up-down sits on its buddy's right edge, inside the buddy's template width.
        const ControlInfo* buddy = Find(controls, IDC_EDIT_MAX_CLIENTS);
        const ControlInfo* upDown = Find(controls, IDC_SPIN_MAX_CLIENTS);
        ASSERT_TRUE(buddy && upDown);
        EXPECT_EQ(buddy->bounds.left, Scale(72, metrics.baseUnitX, 4));
        // The extra pixel allows for rounding in the right edge; 72 plus 32 units is where the
        // buddy's template width ends.
        EXPECT_LE(upDown->bounds.right, Scale(104, metrics.baseUnitX, 4) + 1);
        EXPECT_LE(buddy->bounds.right, upDown->bounds.left + 2); // frames may overlap
        // The 5 is the limit the fixture set on the simulated service before the window opened.
        EXPECT_EQ(buddy->text, TEXT("5"));
        // The closed drop-down list is as tall as an edit; its template height is the dropped list's. Windows
        // sizes the closed list to its font, which leaves it a little shorter than a 14-unit edit.
        const ControlInfo* combo = Find(controls, IDC_COMBO_SOURCE);
        ASSERT_NE(combo, nullptr);
#ifdef _WIN32
        // The closed list must fall between 12 and 14 dialog units tall on Windows, while the Qt
        // layer must make it exactly 14.
        EXPECT_GE(combo->bounds.bottom - combo->bounds.top, Scale(12, metrics.baseUnitY, 8));
        EXPECT_LE(combo->bounds.bottom - combo->bounds.top, Scale(14, metrics.baseUnitY, 8));
#else
        EXPECT_EQ(combo->bounds.bottom - combo->bounds.top, Scale(14, metrics.baseUnitY, 8));
#endif
    });
}

TEST_F(MainWindowTest, TabVisitsTheControlsInTemplateOrder) {
    WithWindow([&] {
        // Stop, disabled while stopped, takes its place in the order once enabled.
        dlg.GetDlgItem(IDC_BTN_STOP)->EnableWindow(TRUE);
        const std::vector<int> expected = {IDC_EDIT_SSID,         IDC_EDIT_KEY,     IDC_LINK_SHOW_PASSWORD,
                                           IDC_LINK_CLEAR_FIELDS, IDC_COMBO_SOURCE, IDC_BTN_REFRESH,
                                           IDC_EDIT_MAX_CLIENTS,  IDC_BTN_START,    IDC_BTN_STOP,
                                           IDC_LIST_CLIENTS};
        EXPECT_EQ(pondwick::ui::test::TabOrder(dlg), expected);
        // The first tab stop, the name field, holds the focus when the window opens.
        EXPECT_EQ(pondwick::ui::test::FocusedControlId(dlg), IDC_EDIT_SSID);
        pondwick::ui::test::PressKey(dlg, pondwick::ui::test::Key::Tab);
        EXPECT_EQ(pondwick::ui::test::FocusedControlId(dlg), IDC_EDIT_KEY);
    });
}

// Tab leaves the client list as it leaves a list view, rows or not; the arrows stay inside it.
TEST_F(MainWindowTest, TabAndShiftTabLeaveTheClientListOnceItHasRows) {
    WithWindow([&] {
        // InsertItem returns the new row's index, so the asserts show both rows were added.
        ASSERT_EQ(dlg.m_ListClients.InsertItem(0, TEXT("02-11-22-33-44-01")), 0);
        ASSERT_EQ(dlg.m_ListClients.InsertItem(1, TEXT("02-11-22-33-44-02")), 1);
        static const struct {
            pondwick::ui::test::Key key;
            int focus;
        } kCases[] = {
            {pondwick::ui::test::Key::Tab, IDC_EDIT_SSID},
            {pondwick::ui::test::Key::ShiftTab, IDC_BTN_START}, // Stop is disabled while stopped
            {pondwick::ui::test::Key::Down, IDC_LIST_CLIENTS},
        };
        // Tab wraps forward to the name field, Shift+Tab goes back to Start, and Down keeps the
        // focus inside the list.
        for (const auto& c : kCases) {
            // The previous key moved the focus, so each case puts it back on the list first.
            dlg.m_ListClients.SetFocus();
            ASSERT_EQ(pondwick::ui::test::FocusedControlId(dlg), IDC_LIST_CLIENTS);
            pondwick::ui::test::PressKey(dlg, c.key);
            EXPECT_EQ(pondwick::ui::test::FocusedControlId(dlg), c.focus) << static_cast<int>(c.key);
        }
    });
}

// The three columns share the list's client area, so they fit without a horizontal scroll bar.
TEST_F(MainWindowTest, TheClientColumnsFitTheList) {
    WithWindow([&] {
        dlg.m_ListClients.InsertItem(0, TEXT("02-11-22-33-44-01"));
        CRect client;
        dlg.m_ListClients.GetClientRect(&client);
        const auto controls = pondwick::ui::test::Controls(dlg);
        const ControlInfo* list = Find(controls, IDC_LIST_CLIENTS);
        ASSERT_NE(list, nullptr);
        // A client width below the bounds width shows the list has a border, so the fit check is
        // made against the inner area.
        EXPECT_LT(client.Width(), list->bounds.right - list->bounds.left); // the border is not client area
        EXPECT_FALSE(pondwick::ui::test::ShowsHorizontalScrollBar(dlg.m_ListClients));
    });
}

TEST_F(MainWindowTest, F1OpensTheAboutBox) {
    WithWindow([&] {
        pondwick::ui::test::PressKey(dlg, pondwick::ui::test::Key::F1);
        // The About box is recorded by its template id and answered with OK by the fixture, so the
        // key returns here with the main window still open.
        EXPECT_EQ(dialogs, std::vector<UINT>{IDD_ABOUTBOX});
        EXPECT_FALSE(pondwick::ui::test::HasEnded(dlg));
    });
}

// What assistive tools read and do: the indicator by what it shows, with its label as description; the
// links by their current text, and pressed through their action as by a click.
TEST_F(MainWindowTest, AssistiveToolsReadTheIndicatorAndPressTheLinks) {
    // Missing controls give an empty pair so the comparisons fail instead of dereferencing null.
    const auto accessible = [this](int id) {
        const auto controls = pondwick::ui::test::Controls(dlg);
        const ControlInfo* control = Find(controls, id);
        EXPECT_NE(control, nullptr) << id;
        return control != nullptr ? std::make_pair(control->accessibleName, control->accessibleDescription)
                                  : std::make_pair(CString(), CString());
    };
    WithWindow([&] {
        // The indicator's name is what it shows, and its description is the Router Status label
        // beside it.
        EXPECT_EQ(accessible(IDC_STATIC_ON_OFF),
                  std::make_pair(CString(TEXT("OFF")), CString(TEXT("Router Status:"))));
        dlg.m_StaticOnOff.SetWindowText(TEXT("ON"));
        EXPECT_EQ(accessible(IDC_STATIC_ON_OFF).first, TEXT("ON"));

        EXPECT_EQ(accessible(IDC_LINK_SHOW_PASSWORD).first, TEXT("Show Password"));
        // The accessible press toggles masking off and renames the link; the second press masks
        // the key again and restores the name.
        EXPECT_TRUE(pondwick::ui::test::PressAccessibly(dlg.m_LinkShowPassword));
        EXPECT_EQ(dlg.m_EditKey.GetStyle() & ES_PASSWORD, 0u);
        EXPECT_EQ(accessible(IDC_LINK_SHOW_PASSWORD).first, TEXT("Hide Password"));
        EXPECT_TRUE(pondwick::ui::test::PressAccessibly(dlg.m_LinkShowPassword));
        EXPECT_NE(dlg.m_EditKey.GetStyle() & ES_PASSWORD, 0u);
        EXPECT_EQ(accessible(IDC_LINK_SHOW_PASSWORD).first, TEXT("Show Password"));

        dlg.m_EditSsid.SetWindowText(TEXT("Cafe"));
        // Clear Fields empties the name field here because the network is stopped.
        EXPECT_TRUE(pondwick::ui::test::PressAccessibly(*dlg.GetDlgItem(IDC_LINK_CLEAR_FIELDS)));
        CString ssid;
        dlg.m_EditSsid.GetWindowText(ssid);
        EXPECT_EQ(ssid, TEXT(""));
    });
}

// Start refuses the fields under the wait cursor; its box waits for the user under the arrow.
TEST_F(MainWindowTest, AnErrorBoxDuringStartShowsTheArrow) {
    std::vector<pondwick::ui::test::Cursor> cursors;
    // The hook records the cursor at the moment each message box opens and answers OK so Start
    // returns.
    pondwick::ui::SetModalHook([&](const pondwick::ui::ModalRequest& request) -> std::optional<INT_PTR> {
        if (request.kind == pondwick::ui::ModalRequest::Kind::MessageBox) {
            cursors.push_back(pondwick::ui::test::CurrentCursor());
            return IDOK;
        }
        return std::nullopt;
    });
    WithWindow([&] {
        // An empty name fails validation, so Start shows one error box.
        dlg.m_EditSsid.SetWindowText(TEXT(""));
        pondwick::ui::test::ClickButton(dlg.m_BtnStart);
        EXPECT_EQ(pondwick::ui::test::CurrentCursor(), pondwick::ui::test::Cursor::Arrow);
    });
    // Exactly one box opened, and it opened under the arrow, not the wait cursor.
    EXPECT_EQ(cursors, std::vector<pondwick::ui::test::Cursor>{pondwick::ui::test::Cursor::Arrow});
}

TEST_F(MainWindowTest, StartUpSetsIconsLimitsAndTheWindowMenu) {
    WithWindow([&] {
        // The window icon, drag icon and refresh button icon come from loaded resources; the drag
        // icon is the same handle.
        EXPECT_EQ(pondwick::ui::test::IconSizes(dlg.m_hIcon), WindowIconSizes());
        EXPECT_EQ(dlg.OnQueryDragIcon(), dlg.m_hIcon);
        EXPECT_EQ(pondwick::ui::test::IconSizes(dlg.m_BtnRefresh.GetIcon()), std::vector<int>{16});
        // These limits match the 1 ~ 32 and 8 ~ 63 ranges that validation reports.
        EXPECT_EQ(dlg.m_EditSsid.GetLimitText(), 32u);
        EXPECT_EQ(dlg.m_EditKey.GetLimitText(), 63u);
        // The saved masking character matches the one the key field uses, and a nonzero value
        // means the key is masked.
        EXPECT_EQ(g_PasswordChar, dlg.m_EditKey.GetPasswordChar());
        EXPECT_NE(g_PasswordChar, 0);
        int lower = 0;
        int upper = 0;
        // The up-down allows 1 to 10; typed values are not held to this range.
        dlg.m_SpinMaxClients.GetRange32(lower, upper);
        EXPECT_EQ(lower, 1);
        EXPECT_EQ(upper, 10);

        const auto menu = pondwick::ui::test::WindowMenuItems(dlg);
        ASSERT_GE(menu.size(), 2u);
        // A separator sits three from the end, with Diagnose and About after it.
        EXPECT_EQ(menu[menu.size() - 3], TEXT("-"));
        EXPECT_EQ(menu.back(), TEXT("&About..."));
        // Choosing it opens the About box; its OK returns here.
        EXPECT_TRUE(pondwick::ui::test::ChooseWindowMenuItem(dlg, TEXT("&About...")));
        EXPECT_EQ(dialogs, std::vector<UINT>{IDD_ABOUTBOX});
        EXPECT_FALSE(pondwick::ui::test::HasEnded(dlg));
    });
}

// The diagnosis box names what the machine holds against a hotspot, with the sentence that clears it, and
// leaves the window as it was.
TEST_F(MainWindowTest, DiagnosisFollowsTheUnavailableBoxAndIsInTheWindowMenu) {
    // With the radio off and a start fault set, the window shows the unavailable box at start and
    // the diagnosis after it.
    m_service.SetRadio(false);
    // SetFault returns zero when the fault is accepted.
    ASSERT_EQ(m_service.SetFault("WlanHostedNetworkStartUsing", 1610, pondwick::sim::FaultMode::Always), 0u);
    WithWindow([&] {
        const auto menu = pondwick::ui::test::WindowMenuItems(dlg);
        ASSERT_GE(menu.size(), 3u);
        EXPECT_EQ(menu[menu.size() - 2], TEXT("&Diagnose..."));
        EXPECT_TRUE(pondwick::ui::test::ChooseWindowMenuItem(dlg, TEXT("&Diagnose...")));
        EXPECT_FALSE(pondwick::ui::test::HasEnded(dlg));
    });
    // The radio that is off has had the window say at start why the network is unavailable, and the
    // diagnosis come after that box; the box asked for from the menu is the same diagnosis.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].text, boxes[2].text);
    const WString text = boxes[2].text;
    // The message is converted to UTF-8 so a failure prints readable text.
    EXPECT_TRUE(text.starts_with(TEXT("What stops the hotspot, and what to do:")))
        << pondwick::os::Utf16ToUtf8(text);
    // Each blocker is followed by an indented line with the command that clears it, and a Fine
    // section follows.
    for (const WCHAR* part :
         {TEXT("the simulated radio is off\n    Switch it on: pondwick-sim radio on"),
          TEXT("WlanHostedNetworkStartUsing fails with 1610 always\n    Clear it: pondwick-sim "
               "clear WlanHostedNetworkStartUsing"),
          TEXT("Fine:\n")}) {
        EXPECT_NE(text.find(part), WString::npos) << pondwick::os::Utf16ToUtf8(part);
    }
}

// A too-short name is reported first and takes the focus even when the key is also wrong; the 1/8
// and 1/63 rows are the accepted edges.
TEST_F(MainWindowTest, ValidationNamesTheFieldToFix) {
    static const WCHAR* const kName =
        TEXT("Hosted network name should contain 1 ~ 32 case-sensitive characters.");
    static const WCHAR* const kBoth =
        TEXT("Hosted network name should contain 1 ~ 32 case-sensitive characters, and ")
            TEXT("hosted network key contains 8 ~ 63 case-sensitive characters.");
    static const WCHAR* const kKey =
        TEXT("Hosted network key should contain 8 ~ 63 case-sensitive characters.");
    static const struct {
        std::size_t nameLength;
        std::size_t keyLength;
        bool accepted;
        const WCHAR* message;
        int focus;
    } kCases[] = {
        {0, 10, false, kName, IDC_EDIT_SSID},
        {0, 5, false, kBoth, IDC_EDIT_SSID},
        {32, 7, false, kKey, IDC_EDIT_KEY},
        {1, 8, true, nullptr, 0},
        {1, 63, true, nullptr, 0},
        {32, 0, false, kKey, IDC_EDIT_KEY},
        // Typing beyond the field limits is cut at the limit, so these pass.
        {40, 70, true, nullptr, 0},
    };
    WithWindow([&] {
        for (const auto& c : kCases) {
            // Boxes are cleared so each case counts only its own error box.
            boxes.clear();
            pondwick::ui::test::TypeText(dlg.m_EditSsid, CString(c.nameLength, TEXT('n')));
            pondwick::ui::test::TypeText(dlg.m_EditKey, CString(c.keyLength, TEXT('k')));
            // Focus is moved to Start so the focus check shows that ValidateInput moved it to the
            // field it names.
            dlg.m_BtnStart.SetFocus();
            EXPECT_EQ(dlg.ValidateInput(), c.accepted) << c.nameLength << "/" << c.keyLength;
            if (c.accepted) {
                EXPECT_TRUE(boxes.empty());
                continue;
            }
            ASSERT_EQ(boxes.size(), 1u) << c.nameLength << "/" << c.keyLength;
            EXPECT_EQ(boxes[0].text, c.message);
            // The box is owned by the main window, has no caption and shows the error icon with no
            // buttons beyond the default.
            EXPECT_EQ(boxes[0].owner, dlg.GetSafeHwnd());
            EXPECT_FALSE(boxes[0].hasCaption);
            EXPECT_EQ(boxes[0].type, MB_ICONERROR);
            EXPECT_EQ(pondwick::ui::test::FocusedControlId(dlg), c.focus);
        }
    });
}

TEST_F(MainWindowTest, ShowPasswordTwiceMasksAgainWithTheSavedCharacter) {
    WithWindow([&] {
        const WCHAR saved = g_PasswordChar;
        static const struct {
            bool masked;
            const WCHAR* link;
        } kAfterClick[] = {{false, TEXT("<a>Hide Password</a>")}, {true, TEXT("<a>Show Password</a>")}};
        for (const auto& step : kAfterClick) {
            pondwick::ui::test::ClickLink(dlg.m_LinkShowPassword);
            EXPECT_EQ((dlg.m_EditKey.GetStyle() & ES_PASSWORD) != 0, step.masked);
            // Unmasked, the field has a password character of 0; masking again restores the
            // character saved at start-up.
            EXPECT_EQ(dlg.m_EditKey.GetPasswordChar(), step.masked ? saved : 0);
            CString text;
            dlg.m_LinkShowPassword.GetWindowText(text);
            EXPECT_EQ(text, step.link);
        }
        // The link works on a disabled key field too.
        dlg.m_EditKey.EnableWindow(FALSE);
        pondwick::ui::test::ClickLink(dlg.m_LinkShowPassword);
        EXPECT_EQ(dlg.m_EditKey.GetStyle() & ES_PASSWORD, 0u);
    });
}

TEST_F(MainWindowTest, ClearFieldsEmptiesOnlyWhileStopped) {
    WithWindow([&] {
        CWnd* clear = dlg.GetDlgItem(IDC_LINK_CLEAR_FIELDS);
        ASSERT_NE(clear, nullptr);
        for (const bool started : {true, false}) {
            dlg.m_EditSsid.SetWindowText(TEXT("Cafe"));
            dlg.m_EditKey.SetWindowText(TEXT("secret-key"));
            // Setting the started flag directly is enough to block the clear, without running the
            // hosted network.
            dlg.m_bHostedNetworkStarted = started;
            pondwick::ui::test::ClickLink(*clear);
            CString ssid;
            CString key;
            dlg.m_EditSsid.GetWindowText(ssid);
            dlg.m_EditKey.GetWindowText(key);
            EXPECT_EQ(ssid, started ? TEXT("Cafe") : TEXT(""));
            EXPECT_EQ(key, started ? TEXT("secret-key") : TEXT(""));
        }
    });
}

TEST_F(MainWindowTest, EnterDoesNothingAndEscapeEndsTheWindow) {
    INT_PTR result = pondwick::ui::test::RunModalUntilEnded(dlg, [&] {
        for (int id : {IDC_EDIT_SSID, IDC_EDIT_MAX_CLIENTS, IDC_LIST_CLIENTS}) {
            dlg.GetDlgItem(id)->SetFocus();
            // Enter in an edit, the limit field or the list leaves the window open.
            pondwick::ui::test::PressKey(dlg, pondwick::ui::test::Key::Enter);
            EXPECT_FALSE(pondwick::ui::test::HasEnded(dlg)) << id;
        }
        dlg.m_EditSsid.SetFocus();
        pondwick::ui::test::PressKey(dlg, pondwick::ui::test::Key::Escape);
        // Escape ends the modal loop with IDCANCEL.
        EXPECT_TRUE(pondwick::ui::test::HasEnded(dlg));
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(boxes.empty());
    // Once the window is gone the wrappers are detached and harmless.
    CString text = TEXT("x");
    dlg.m_EditSsid.GetWindowText(text);
    EXPECT_EQ(text, TEXT(""));
    // EnableWindow returns FALSE on a wrapper with no window.
    EXPECT_EQ(dlg.m_EditSsid.EnableWindow(TRUE), FALSE);
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
}

TEST_F(MainWindowTest, ClosingTheWindowEndsItAsCancel) {
    INT_PTR result = pondwick::ui::test::RunModalUntilEnded(
        dlg, [&] { EXPECT_TRUE(pondwick::ui::test::ChooseWindowMenuItem(dlg, TEXT("&Close\tAlt+F4"))); });
    EXPECT_EQ(result, IDCANCEL);
}

// Surrounding spaces and a sign are accepted; letters, trailing junk, empty text and values too
// large for int are rejected and leave the member at 5.
TEST_F(MainWindowTest, ClientLimitExchangesIntegersOnly) {
    static const struct {
        const WCHAR* text;
        bool ok;
        int value; // m_nMaxClients afterwards, starting from 5
    } kCases[] = {
        {TEXT("7"), true, 7},
        {TEXT(" 8 "), true, 8},
        {TEXT("-3"), true, -3},
        {TEXT("abc"), false, 5},
        {TEXT("12abc"), false, 5},
        {TEXT(""), false, 5},
        {TEXT("99999999999"), false, 5},
        {TEXT("+4"), true, 4},
    };
    WithWindow([&] {
        for (const auto& c : kCases) {
            boxes.clear();
            dlg.m_nMaxClients = 5;
            dlg.m_BtnStart.SetFocus();
            dlg.m_EditMaxClients.SetWindowText(c.text);
            // The failure message prints only the text's first character.
            EXPECT_EQ(dlg.UpdateData(TRUE) != FALSE, c.ok) << std::string(c.text, c.text + 1);
            EXPECT_EQ(dlg.m_nMaxClients, c.value);
            if (c.ok) {
                EXPECT_TRUE(boxes.empty());
            } else {
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0].text, TEXT("Enter an integer."));
                // A rejected value moves the focus to the limit field along with the box.
                EXPECT_EQ(pondwick::ui::test::FocusedControlId(dlg), IDC_EDIT_MAX_CLIENTS);
            }
        }
        dlg.m_nMaxClients = 9;
        // Writing back shows the member's value in the field.
        EXPECT_TRUE(dlg.UpdateData(FALSE));
        CString text;
        dlg.m_EditMaxClients.GetWindowText(text);
        EXPECT_EQ(text, TEXT("9"));
    });
}

TEST_F(MainWindowTest, UpDownStepsTheClientLimitWithinItsRange) {
    WithWindow([&] {
        static const struct {
            pondwick::ui::test::Arrow arrow;
            int clicks;
            const WCHAR* shown;
        } kCases[] = {{pondwick::ui::test::Arrow::Up, 1, TEXT("6")},
                      {pondwick::ui::test::Arrow::Up, 20, TEXT("10")},
                      {pondwick::ui::test::Arrow::Down, 20, TEXT("1")}};
        for (const auto& c : kCases) {
            for (int i = 0; i < c.clicks; ++i) {
                pondwick::ui::test::ClickArrow(dlg.m_SpinMaxClients, c.arrow);
            }
            CString text;
            dlg.m_EditMaxClients.GetWindowText(text);
            EXPECT_EQ(text, c.shown);
        }
        // The arrow keys in the field step it too.
        dlg.m_EditMaxClients.SetFocus();
        // One Up from 1 shows 2.
        pondwick::ui::test::PressKey(dlg, pondwick::ui::test::Key::Up);
        CString stepped;
        dlg.m_EditMaxClients.GetWindowText(stepped);
        EXPECT_EQ(stepped, TEXT("2"));
        // Typing is not limited by the range.
        pondwick::ui::test::TypeText(dlg.m_EditMaxClients, TEXT("42"));
        // Typed 42 passes the exchange even though the up-down stops at 10.
        EXPECT_TRUE(dlg.UpdateData(TRUE));
        EXPECT_EQ(dlg.m_nMaxClients, 42);
    });
}

TEST_F(MainWindowTest, SettingsControlsEnableTogetherAndTheSourceListOnlyWhenSharingIsAllowed) {
    static const struct {
        BOOL admin;
        bool policy;
        bool usable;
        bool sourceEnabled; // after disable, then enable
    } kCases[] = {
        {TRUE, true, true, true},
        {FALSE, true, true, false},
        {TRUE, false, true, false},
        {TRUE, true, false, false},
    };
    WithWindow([&] {
        for (const auto& c : kCases) {
            dlg.m_bIsAdmin = c.admin;
            dlg.m_bIcsPolicyAllowed = c.policy;
            dlg.m_bIcsUsable = c.usable;
            dlg.EnableSettingsControls(false);
            for (CWnd* control :
                 std::initializer_list<CWnd*>{&dlg.m_EditSsid, &dlg.m_EditKey, &dlg.m_ComboSource,
                                              &dlg.m_EditMaxClients, &dlg.m_SpinMaxClients}) {
                EXPECT_FALSE(control->IsWindowEnabled()) << control->GetDlgCtrlID();
            }
            dlg.EnableSettingsControls(true);
            for (CWnd* control : std::initializer_list<CWnd*>{&dlg.m_EditSsid, &dlg.m_EditKey,
                                                              &dlg.m_EditMaxClients, &dlg.m_SpinMaxClients}) {
                EXPECT_TRUE(control->IsWindowEnabled()) << control->GetDlgCtrlID();
            }
            EXPECT_EQ(dlg.m_ComboSource.IsWindowEnabled() != FALSE, c.sourceEnabled);
        }
        // Start is not among the settings controls, so it stays enabled through every toggle.
        EXPECT_TRUE(dlg.m_BtnStart.IsWindowEnabled());
    });
}

TEST(MainWindowLifetime, ADialogThatNeverRanIsDestroyedCleanly) {
    // The toolkit must be started before construction because the window loads its icon then.
    pondwick::ui::test::StartToolkit(pondwick::res::Module());
    TestPondwickDlg dlg;
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
    // The limit starts at 5 from construction alone, with no window created.
    EXPECT_EQ(dlg.m_nMaxClients, 5);
}

} // namespace
