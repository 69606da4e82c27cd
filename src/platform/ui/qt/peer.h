// The toolkit side of the framework's windows: one peer per dialog or control, owning nothing but its
// bookkeeping (the toolkit owns the widgets). Qt code lives here, and only the framework includes it.
#pragma once

#include "platform/ui/attached_wrappers.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/wnd.h"

#include <memory>
#include <vector>

#include <QPointer>
#include <QString>
#include <QWidget>

namespace pondwick::ui::detail {

class DialogPeer;

QString ToQString(const CString& text);
CString FromQString(const QString& text);

// Everything here runs on the window thread.
class WidgetPeer {
public:
    WidgetPeer(DialogPeer* dialog, QWidget* widget, int id, ControlKind kind, DWORD style);
    WidgetPeer(const WidgetPeer&) = delete;
    WidgetPeer& operator=(const WidgetPeer&) = delete;
    virtual ~WidgetPeer();

    static WidgetPeer* FromHwnd(HWND window);
    static WidgetPeer* FromWidget(const QWidget* widget);

    void Attach(CWnd& wrapper) { m_wrappers.Attach(*this, m_hwnd, wrapper); }
    void Detach(CWnd& wrapper) { m_wrappers.Detach(wrapper); }
    // The wrapper GetDlgItem hands out; owned by the peer.
    CWnd& GenericWrapper() { return m_wrappers.Generic(*this, m_hwnd); }

    // The control messages the window code sends by name, and the window operations of CWnd.
    virtual LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam);
    void SetText(const CString& text);
    CString Text() const;
    DWORD Style() const;

    QWidget* Widget() const { return m_widget.data(); }
    DialogPeer* Dialog() const { return m_dialog; }
    HWND Hwnd() const { return m_hwnd; }
    int Id() const { return m_id; }
    ControlKind Kind() const { return m_kind; }

    // Edit: masking character (0 when shown in clear).
    WCHAR passwordChar = 0;
    // Link: the markup as set, links included.
    CString linkMarkup;
    // Button with BS_ICON, static with SS_ICON.
    HICON icon = nullptr;
    // Static with SS_BITMAP.
    GreyImage image;
    // Up-down.
    int lower = 0;
    int upper = 100;
    int pos = 0;
    WidgetPeer* buddy = nullptr;
    // List view.
    DWORD listExStyle = 0;

protected:
    void SetHwnd(HWND window);
    void SetWidget(QWidget* widget) { m_widget = widget; }

private:
    DialogPeer* m_dialog;
    QPointer<QWidget> m_widget;
    int m_id;
    ControlKind m_kind;
    DWORD m_style;
    HWND m_hwnd;
    AttachedWrappers<WidgetPeer> m_wrappers;
};

// Shows a link control's markup: <a ...>text</a> becomes a link, everything else plain text.
QString LinkMarkupToRichText(const CString& markup);
// What a link control's markup reads as: its text without the markup.
QString LinkPlainText(const CString& markup);
// A static's text without its mnemonic marks.
QString StripMnemonics(const CString& text);

// Up-down: steps the position by `delta` within the range, re-reading the buddy's number first as the
// control does, and writes the result back into the buddy.
void StepUpDown(WidgetPeer& upDown, int delta);

} // namespace pondwick::ui::detail
