// What window tests use to drive dialogs as a user would and to read back what shows. Only portable code
// lives here.
#pragma once

#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"

#include <functional>
#include <vector>

namespace pondwick::ui::test {

// Starts the toolkit once for the test process (offscreen unless QT_QPA_PLATFORM says otherwise) and uses
// `resources`.
void StartToolkit(const ResourceModule& resources);

// Runs `body` inside the dialog's modal loop once it shows, then ends the dialog with IDCANCEL unless the
// body ended it. Returns DoModal's result. Other modal windows go to the hook that was in place.
INT_PTR RunModal(CDialog& dialog, const std::function<void()>& body);
// The same, but the dialog goes on running after the body until something ends it.
INT_PTR RunModalUntilEnded(CDialog& dialog, const std::function<void()>& body);
// Handles the messages posted to the windows of this thread, waiting for more, until `done` is true after a
// batch; false when `limitMs` passed first, so that a test fails instead of hanging. The wait is woken by
// each message posted from any thread.
bool ProcessMessagesUntil(const std::function<bool()>& done, int limitMs = 20000);
// Whether EndDialog has been called on the running dialog.
bool HasEnded(const CDialog& dialog);

enum class Key { Enter, Escape, Tab, ShiftTab, Up, Down, F1, Menu, ShiftF10 };
// Delivers the key to the window that has the focus in `dialog`, as the user's keyboard would.
void PressKey(CDialog& dialog, Key key);
// A click of the right button on a row of a list view, as the mouse makes it: the row is selected and the
// list asked for its context menu.
void RightClickRow(CWnd& list, int row);
// A click on the link of a link control, the middle of a button, or an arrow of an up-down control.
void ClickLink(CWnd& link);
void ClickButton(CWnd& button);
enum class Arrow { Up, Down };
void ClickArrow(CWnd& upDown, Arrow arrow);
// Sets the text as if the user had typed (or pasted) it: limits apply.
void TypeText(CWnd& edit, const CString& text);
// Performs the control's press action as an assistive tool does; false when it offers none.
bool PressAccessibly(CWnd& control);
// Whether a list view shows its horizontal scroll bar once its pending layout is done.
bool ShowsHorizontalScrollBar(CWnd& list);

// The mouse cursor the window thread shows now.
enum class Cursor { Arrow, Wait };
Cursor CurrentCursor();

struct ControlInfo {
    int id;
    ControlKind kind;
    CString text;                  // what the control shows (links: their markup)
    CString accessibleName;        // what assistive tools read as its name
    CString accessibleDescription; // and as its description
    RECT bounds;                   // pixels, in the dialog's client area
    DWORD style;
    bool visible;
    bool enabled;
};
// Every control, labels included, in creation (template) order.
std::vector<ControlInfo> Controls(const CDialog& dialog);
// The ids that Tab visits, starting at the first tab stop.
std::vector<int> TabOrder(const CDialog& dialog);
// The id of the control with the focus, or 0.
int FocusedControlId(const CDialog& dialog);
CString WindowTitle(const CDialog& dialog);
CString AccessibleName(const CDialog& dialog);
// The client size in pixels and the font's base units.
struct Metrics {
    int clientWidth;
    int clientHeight;
    int baseUnitX;
    int baseUnitY;
};
Metrics DialogMetrics(const CDialog& dialog);
// The items of the window menu, as the user sees them.
std::vector<CString> WindowMenuItems(const CDialog& dialog);
// Chooses an item of the window menu by its text.
bool ChooseWindowMenuItem(CDialog& dialog, const CString& text);
// The flags (MF_CHECKED, MF_GRAYED) of the window menu's item with that text; -1 when there is none.
long WindowMenuItemFlags(const CDialog& dialog, const CString& text);
// The grey image a static with SS_BITMAP shows: width and pixels; width 0 when it shows none.
GreyImage ShownImage(const CWnd& staticControl);
// The sizes of the images in the icon handle.
std::vector<int> IconSizes(HICON icon);

} // namespace pondwick::ui::test
