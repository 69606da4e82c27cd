// Menus as lists of items, and popup menus through the modal hook. Only portable code lives here.
#include "platform/ui/menu.h"

#include "platform/ui/edge.h"
#include "platform/ui/wnd.h"

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCWSTR text) {
    // Only separators may have no text; any other item without text is refused, and nothing is
    // appended.
    if ((flags & MF_SEPARATOR) == 0 && text == nullptr) {
        return FALSE;
    }
    m_items.push_back({flags, id, text != nullptr ? CString(text) : CString()});
    return TRUE;
}

CMenu::Item* CMenu::FindItem(UINT id) {
    for (Item& item : m_items) {
        // Separators never match an id. When several items share an id, the first one wins.
        if ((item.flags & MF_SEPARATOR) == 0 && item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

UINT CMenu::CheckMenuItem(UINT id, UINT check) {
    Item* item = FindItem(id);
    if (item == nullptr) {
        return static_cast<UINT>(-1);
    }
    const UINT previous = item->flags & MF_CHECKED;
    // Only the MF_CHECKED bit of `check` is used, and all other flags are kept; the result is that
    // bit as it was, or 0 when the item was unchecked.
    item->flags = (item->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return previous;
}

UINT CMenu::EnableMenuItem(UINT id, UINT enable) {
    Item* item = FindItem(id);
    if (item == nullptr) {
        return static_cast<UINT>(-1);
    }
    const UINT previous = item->flags & MF_GRAYED;
    // Only the MF_GRAYED bit of `enable` is used, so any other bits in `enable` are ignored.
    item->flags = (item->flags & ~MF_GRAYED) | (enable & MF_GRAYED);
    return previous;
}
