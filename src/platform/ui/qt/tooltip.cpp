// A control's tooltip on Qt: the widget's own, which Qt shows for a disabled widget too. Qt code lives here.
#include "platform/ui/tooltip.h"

#include "platform/ui/qt/peer.h"

using pondwick::ui::detail::FromQString;
using pondwick::ui::detail::ToQString;
using pondwick::ui::detail::WidgetPeer;

void SetControlToolTip(CWnd& control, LPCWSTR text) {
    WidgetPeer* peer = WidgetPeer::FromHwnd(control.GetSafeHwnd());
    if (peer != nullptr && peer->Widget() != nullptr) {
        peer->Widget()->setToolTip(ToQString(text != nullptr ? CString(text) : CString()));
    }
}

CString GetControlToolTip(CWnd& control) {
    WidgetPeer* peer = WidgetPeer::FromHwnd(control.GetSafeHwnd());
    return peer != nullptr && peer->Widget() != nullptr ? FromQString(peer->Widget()->toolTip()) : CString();
}
