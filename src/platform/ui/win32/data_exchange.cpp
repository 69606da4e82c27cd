// Dialog data exchange: binding wrappers to the system's controls, through their Windows peers.
#include "platform/ui/data_exchange.h"

#include "platform/ui/win32/peer.h"

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    if (dx == nullptr || dx->Failed() || control.GetSafeHwnd() != nullptr || dx->m_pDlgWnd == nullptr) {
        return;
    }
    auto* dialog = pondwick::ui::detail::DialogPeer::FromHwnd(dx->m_pDlgWnd->GetSafeHwnd());
    pondwick::ui::detail::WidgetPeer* item = dialog != nullptr ? dialog->ControlById(id) : nullptr;
    if (item != nullptr) {
        item->Attach(control);
    }
}
