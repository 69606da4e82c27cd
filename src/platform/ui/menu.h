// The window menu (the system menu) and the items a program appends to it. Only portable code lives here.
#pragma once

#include "platform/ui/types.h"

#include <vector>

class CMenu {
public:
    struct Item {
        UINT flags;
        UINT_PTR id;
        CString text;
    };

    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCWSTR text = nullptr);
    const std::vector<Item>& Items() const { return m_items; }

#ifdef _WIN32
    // The system's menu the items go to; null for a list of items only.
    HMENU m_hMenu = nullptr;
#endif

private:
    std::vector<Item> m_items; // window thread only
};
