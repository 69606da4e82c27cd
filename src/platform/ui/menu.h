// The window menu (the system menu), the items a program appends to it, and popup menus. Only portable code
// lives here.
#pragma once

#include "platform/ui/types.h"

#include <vector>

class CWnd;

class CMenu {
public:
    struct Item {
        UINT flags; // MF_SEPARATOR, MF_CHECKED, MF_GRAYED
        UINT_PTR id;
        CString text;
    };

    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCWSTR text = nullptr);
    // By command: MF_CHECKED or MF_UNCHECKED. Returns the previous state, or (UINT)-1 when no item has `id`.
    UINT CheckMenuItem(UINT id, UINT check);
    // By command: MF_ENABLED or MF_GRAYED. Returns the previous state, or (UINT)-1 when no item has `id`.
    UINT EnableMenuItem(UINT id, UINT enable);
    const std::vector<Item>& Items() const { return m_items; }

    // Blocking: shows the items as a popup menu at the screen point (x, y) over `owner` and runs its loop
    // until the user chooses or dismisses it. With TPM_RETURNCMD the chosen item's id is returned (0 when
    // none was chosen); otherwise the choice reaches the owner as WM_COMMAND and the result is TRUE when one
    // was made. Tests answer it through the modal hook, as they answer boxes.
    UINT_PTR TrackPopupMenu(UINT flags, int x, int y, CWnd* owner);

#ifdef _WIN32
    // The system's menu the items go to; null for a list of items only.
    HMENU m_hMenu = nullptr;
#endif

private:
    Item* FindItem(UINT id);

    std::vector<Item> m_items; // window thread only
};

namespace pondwick::ui::detail {
// The toolkit's popup menu for CMenu::TrackPopupMenu, once the modal hook has let it run: the chosen id or 0.
UINT_PTR ShowPopupMenu(const CMenu& menu, HWND owner, int x, int y);
} // namespace pondwick::ui::detail
