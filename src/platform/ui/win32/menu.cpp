// Menus: the system's own, with the items appended remembered. Windows code lives here.
#include "platform/ui/menu.h"

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCWSTR text) {
    if ((flags & MF_SEPARATOR) == 0 && text == nullptr) {
        return FALSE;
    }
    if (m_hMenu != nullptr && !AppendMenuW(m_hMenu, flags, id, text)) {
        return FALSE;
    }
    m_items.push_back({flags, id, text != nullptr ? CString(text) : CString()});
    return TRUE;
}
