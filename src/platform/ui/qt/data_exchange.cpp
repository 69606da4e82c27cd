// Dialog data exchange: binding wrappers to the toolkit's controls, through their Qt peers.
#include "platform/ui/data_exchange.h"

#include "platform/ui/qt/peer.h"

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    if (dx == nullptr || dx->Failed() || control.GetSafeHwnd() != nullptr || dx->m_pDlgWnd == nullptr) {
        return;
    }
    CWnd* item = dx->m_pDlgWnd->GetDlgItem(id);
    if (item != nullptr && item->m_peer != nullptr) {
        item->m_peer->Attach(control);
    }
}
