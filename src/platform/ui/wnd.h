// The window wrapper the window code holds: one object per window or control, attached to the toolkit's
// window by the framework. Only portable code lives here.
#pragma once

#include "platform/ui/types.h"

class CDataExchange;
class CWnd;
class CDialog;
class CMenu;

namespace pondwick::ui::detail {
class WidgetPeer;
class DialogPeer;
template <class Peer>
class AttachedWrappers;
INT_PTR RunDialog(CDialog& dialog, CWnd* owner);
} // namespace pondwick::ui::detail

// Every operation on a wrapper that is not attached to a window does nothing and reports failure (FALSE,
// 0, empty text, null), as it would on a destroyed window.
class CWnd {
public:
    CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    virtual ~CWnd();

    HWND GetSafeHwnd() const { return m_hWnd; }

    void SetWindowText(const CString& text);
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    // FALSE when the window was enabled before the call, as the platform's call reports it.
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    // Whether the window was visible before the call.
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    // The window that had the focus, or null.
    CWnd* SetFocus();
    static CWnd* GetFocus();
    DWORD GetStyle() const;
    int GetDlgCtrlID() const;
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    void GetClientRect(RECT* rect) const;
    // Makes the window (or control) wider and taller by that many pixels, its top-left corner staying where
    // it is.
    void GrowWindow(int dx, int dy);
    // From this window's client coordinates to the screen's.
    void ClientToScreen(RECT* rect) const;
    void SetIcon(HICON icon, BOOL big);
    // Blocking: runs the message's handling on the calling (window) thread before returning.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // The control of this dialog with that template id, or null. The wrapper belongs to the dialog.
    CWnd* GetDlgItem(int id) const;
    CMenu* GetSystemMenu(BOOL revert);
    // Starts (or restarts) a timer whose WM_TIMER carries `id`; no callback procedure is supported, so
    // `procedure` must be null. Returns the id, or 0 on failure.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, void* procedure);
    BOOL KillTimer(UINT_PTR id);

    // A modal error box owned by this window (see platform/ui/message_box.h).
    int MessageBox(LPCWSTR text, LPCWSTR caption = nullptr, UINT type = MB_OK);

    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    // For dialogs: moves data between the controls and the members through DoDataExchange. FALSE when a
    // value failed to convert (the user has been told, and the member keeps its value).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    HWND m_hWnd = nullptr;

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Routes a message through the message map; TRUE when a handler took it (its result in *result).
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual void DoDataExchange(CDataExchange* dx);
    // The framework's own handling of the message being processed.
    LRESULT Default();
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // The framework's handlers, for overrides to fall back on.
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    void OnClose();

private:
    friend class CDialog;
    friend class pondwick::ui::detail::WidgetPeer;
    friend class pondwick::ui::detail::DialogPeer;
    friend class pondwick::ui::detail::AttachedWrappers<pondwick::ui::detail::WidgetPeer>;
    friend INT_PTR pondwick::ui::detail::RunDialog(CDialog& dialog, CWnd* owner);
    friend void DDX_Control(CDataExchange* dx, int id, CWnd& control);
    friend LRESULT DispatchToWindow(CWnd& window, UINT message, WPARAM wParam, LPARAM lParam);

    pondwick::ui::detail::WidgetPeer* m_peer = nullptr; // window thread only; cleared when the window dies
    struct CurrentMessage {
        UINT message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
    } m_current; // window thread only: the message WindowProc is handling, for Default()
};

// The framework's entry for delivering a message to a window's WindowProc.
LRESULT DispatchToWindow(CWnd& window, UINT message, WPARAM wParam, LPARAM lParam);
