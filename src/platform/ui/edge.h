// What the framework's portable core asks of the toolkit under it. Each toolkit's edge (qt/ or win32/, the
// build picks one) defines these, and the core names nothing else of a toolkit; only the framework includes
// this. Everything here runs on the window thread.
#pragma once

#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"

#include <optional>

namespace pondwick::ui::detail {

// Blocking: makes the dialog's window from its template, owned by `owner` (null for none), delivers
// WM_INITDIALOG and runs the modal loop until EndDialog. The dialog's peer lives in the dialog meanwhile and
// is gone on return. Returns EndDialog's value, or -1 when the template is missing or no window can be made.
INT_PTR RunDialog(CDialog& dialog, CWnd* owner);

// The toolkit's modal box after the modal hook has been asked; the box shows the arrow cursor even over busy
// work's wait cursor. Returns the button pressed, or the hook's answer.
int ShowMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// The program's file name without its folder and extension, as the framework names an application.
CString ProgramName();

} // namespace pondwick::ui::detail

// What the core offers its edges.
namespace pondwick::ui::detail {

// The current modal hook's answer for the request, or nullopt when there is no hook or it lets the window
// run.
std::optional<INT_PTR> AskModalHook(const ModalRequest& request);
// The same for a message box about to show.
std::optional<INT_PTR> AskModalHookForBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// Blocking: runs the application object's InitInstance, and its ExitInstance when InitInstance declines (a
// dialog program's InitInstance runs its main window to the end and declines). Returns the exit code: 0, or
// ExitInstance's, or 1 when there is no application object.
int RunApplication();

} // namespace pondwick::ui::detail
