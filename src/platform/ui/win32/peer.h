// The system side of the framework's windows on Windows: which wrappers are attached to which window, a
// dialog's modal state, and the seams tests use. Windows code lives here, and only the framework includes it.
#pragma once

#include "platform/ui/attached_wrappers.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace pondwick::ui::detail {

class DialogPeer;

// One window and the wrappers attached to it. Window thread only.
class WidgetPeer {
public:
    WidgetPeer(DialogPeer* dialog, HWND window) : m_dialog(dialog), m_hwnd(window) {}
    WidgetPeer(const WidgetPeer&) = delete;
    WidgetPeer& operator=(const WidgetPeer&) = delete;
    // Detaches every wrapper: they then act as wrappers of no window.
    virtual ~WidgetPeer();

    HWND Hwnd() const { return m_hwnd; }
    DialogPeer* Dialog() const { return m_dialog; }
    void Attach(CWnd& wrapper) { m_wrappers.Attach(*this, m_hwnd, wrapper); }
    void Detach(CWnd& wrapper) { m_wrappers.Detach(wrapper); }
    // A wrapper owned by the peer, for GetDlgItem and GetFocus.
    CWnd& GenericWrapper() { return m_wrappers.Generic(*this, m_hwnd); }

protected:
    void SetHwnd(HWND window);

private:
    DialogPeer* m_dialog;
    HWND m_hwnd;
    AttachedWrappers<WidgetPeer> m_wrappers;
};

// A modal dialog: its window, subclassed so that every message reaches the dialog's WindowProc, its controls'
// peers and its modal loop.
class DialogPeer final : public WidgetPeer {
public:
    explicit DialogPeer(CDialog& owner);
    // Destroys the window, if it still exists.
    ~DialogPeer() override;

    static DialogPeer* FromHwnd(HWND window);
    // The dialog whose window is `window` or holds it as a control, or null.
    static DialogPeer* Containing(HWND window);

    // Blocking: creates the window from the template, runs WM_INITDIALOG and the modal loop until End.
    // Returns End's value, or -1 when no window could be made.
    INT_PTR Run(const std::vector<BYTE>& dialogTemplate, HWND owner);
    void End(int result);
    bool Ended() const { return m_ended; }

    CDialog& Owner() const { return m_owner; }
    // The peer of a control of this dialog, made on first use; null for a window that is not one.
    WidgetPeer* Control(HWND window);
    WidgetPeer* ControlById(int id);
    CMenu* SystemMenu();
    // The window's default processing of a message, past the framework.
    LRESULT CallDefault(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static INT_PTR CALLBACK InitProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    CDialog& m_owner;
    WNDPROC m_superProc = nullptr;
    std::map<HWND, std::unique_ptr<WidgetPeer>> m_controls;
    CMenu m_systemMenu;
    bool m_ended = false;
    int m_result = -1;
};

// The dialog template `id` as the system reads it: from the program's resources, else built in memory from
// the framework's resource module. Empty when neither has it.
std::vector<BYTE> LoadDialogTemplate(UINT id);
// The same template built in memory from the table.
std::vector<BYTE> BuildDialogTemplate(const DialogTemplate& dialogTemplate);

// The test framework's seam; the program leaves it unset. Dialogs then run their modal loops without ever
// being shown, which tests do many times faster.
void KeepDialogsHidden(bool hidden);

} // namespace pondwick::ui::detail
