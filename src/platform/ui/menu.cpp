// Menus as lists of items. Only portable code lives here.
#include "platform/ui/menu.h"

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCWSTR text) {
    if ((flags & MF_SEPARATOR) == 0 && text == nullptr) {
        return FALSE;
    }
    m_items.push_back({flags, id, text != nullptr ? CString(text) : CString()});
    return TRUE;
}
