// Message boxes and the hook through which tests answer modal windows. Only portable code lives here.
#pragma once

#include "platform/ui/types.h"

#include <cstddef>
#include <functional>
#include <optional>

class CDialog;
class CMenu;

namespace pondwick::ui {

// A modal window about to block: a message box or a popup menu before it shows, or a dialog once its modal
// loop runs.
struct ModalRequest {
    enum class Kind { MessageBox, Dialog, PopupMenu };
    Kind kind;
    HWND owner;
    CString text;
    CString caption; // the caption as passed; empty when none was
    bool hasCaption;
    UINT type;                   // MB_ flags
    UINT templateId;             // dialogs only
    CDialog* dialog;             // dialogs only
    const CMenu* menu = nullptr; // popup menus only; the answer is the chosen item's id, 0 for none
};

// Called on the window thread for every modal window until replaced; an empty function removes it. A value
// answers the window: a message box then never shows and returns it, a dialog ends with it, a popup menu
// never shows and the value is the item chosen. nullopt lets the window run as usual. The hook may itself
// open modal windows; it is then called again for them. Returns the hook it replaces.
using ModalHook = std::function<std::optional<INT_PTR>(const ModalRequest&)>;
ModalHook SetModalHook(ModalHook hook);

} // namespace pondwick::ui

#ifdef _WIN32
// The system's own box, through the modal hook: the window code passes no caption, which picks this overload
// over the system's declaration.
int MessageBoxW(HWND owner, LPCWSTR text, std::nullptr_t caption, UINT type);
#else
// Blocking: a modal box with an OK button (Yes and No with MB_YESNO, No the default), owned by `owner`. A
// null caption gives the default one, "Error". Returns the button pressed (IDOK, IDYES, IDNO).
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
#endif
// The framework's own box: owned by the main window, captioned with the application's name; without an icon
// in `type`, the exclamation icon.
int AfxMessageBox(LPCWSTR text, UINT type = MB_OK);
