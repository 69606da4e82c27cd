// Menus: the system's own, with the items appended remembered, and popup menus. Windows code lives here.
#include "platform/ui/menu.h"

#include "platform/ui/edge.h"
#include "platform/ui/wnd.h"

// Menus keep their appended items in a list beside the system menu handle, so state changes and
// popups work from the list even when m_hMenu is null. AppendMenu, CheckMenuItem and
// EnableMenuItem update the handle, if any, and the list together. ShowPopupMenu builds a new
// system popup from the list on each call and destroys it afterwards.
BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCWSTR text) {
    // A separator needs no text. Any other item without text is refused before anything changes.
    if ((flags & MF_SEPARATOR) == 0 && text == nullptr) {
        return FALSE;
    }
    // The system append goes first, so a failure leaves the list untouched and the two stay in
    // step.
    if (m_hMenu != nullptr && !AppendMenuW(m_hMenu, flags, id, text)) {
        return FALSE;
    }
    m_items.push_back({flags, id, text != nullptr ? CString(text) : CString()});
    return TRUE;
}

CMenu::Item* CMenu::FindItem(UINT id) {
    for (Item& item : m_items) {
        // Separators are skipped, so an id shared with a separator never matches.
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
    if (m_hMenu != nullptr) {
        ::CheckMenuItem(m_hMenu, id, MF_BYCOMMAND | (check & MF_CHECKED));
    }
    const UINT previous = item->flags & MF_CHECKED;
    // Only the MF_CHECKED bit is kept from `check`. MF_CHECKED | MF_BYPOSITION stores just
    // MF_CHECKED.
    item->flags = (item->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return previous;
}

UINT CMenu::EnableMenuItem(UINT id, UINT enable) {
    Item* item = FindItem(id);
    if (item == nullptr) {
        return static_cast<UINT>(-1);
    }
    if (m_hMenu != nullptr) {
        ::EnableMenuItem(m_hMenu, id, MF_BYCOMMAND | (enable & MF_GRAYED));
    }
    const UINT previous = item->flags & MF_GRAYED;
    // Only MF_GRAYED is kept, so MF_DISABLED on its own leaves the item recorded as enabled.
    item->flags = (item->flags & ~MF_GRAYED) | (enable & MF_GRAYED);
    return previous;
}

namespace pondwick::ui::detail {

UINT_PTR ShowPopupMenu(const CMenu& menu, HWND owner, int x, int y) {
    HMENU popup = CreatePopupMenu();
    if (popup == nullptr) {
        return 0;
    }
    for (const CMenu::Item& item : menu.Items()) {
        AppendMenuW(popup, item.flags, item.id,
                    (item.flags & MF_SEPARATOR) != 0 ? nullptr : item.text.c_str());
    }
    // Blocking: the menu's own loop; the choice comes back rather than as WM_COMMAND.
    const auto chosen = static_cast<UINT_PTR>(
        ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, x, y, 0, owner, nullptr));
    DestroyMenu(popup);
    // With TPM_RETURNCMD, 0 means nothing was chosen or the call failed, the same answer as a
    // popup that could not be created.
    return chosen;
}

} // namespace pondwick::ui::detail
