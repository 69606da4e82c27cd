#include "extras/DeviceMenu.h"

#include "clients/WlanDevice.h"
#include "extras/Texts.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace pondwick::extras {

namespace {

CString ErrorText(const CString& what, DWORD error) {
    char code[48];
    std::snprintf(code, sizeof(code), ". Error code %lx.", static_cast<unsigned long>(error));
    CString text = what;
    for (const char* c = code; *c != '\0'; ++c) {
        text.push_back(static_cast<WCHAR>(*c));
    }
    return text;
}

} // namespace

CString DeviceActionLine(const CString& mac, UINT item, DWORD error) {
    const CString device = TEXT("device \"") + mac + TEXT("\"");
    if (item == kKickItem) {
        return error == 0 ? TEXT("Kicked ") + device : ErrorText(TEXT("Failed to kick ") + device, error);
    }
    return error == 0 ? TEXT("Blocked ") + device : ErrorText(TEXT("Failed to block ") + device, error);
}

DeviceMenu::DeviceMenu(CListCtrl& list, CWnd& owner, const DeviceActions& actions, ActivityLog log)
    : m_list(list), m_owner(owner), m_actions(actions), m_log(std::move(log)) {}

bool DeviceMenu::OnContextMenu(HWND window, LPARAM point) {
    if (window == nullptr || window != m_list.GetSafeHwnd()) {
        return false;
    }
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    const auto* device = row >= 0 ? reinterpret_cast<const CWlanDevice*>(m_list.GetItemData(row)) : nullptr;
    if (device == nullptr) {
        return true;
    }
    // Copied now: the menu's loop handles notifications, so the device may leave and be let go while the
    // person chooses.
    devices::MacAddress mac{};
    std::memcpy(mac.data(), device->m_MacAddress, mac.size());
    const CString macText = device->m_strMacAddress;
    device = nullptr;
    int x = static_cast<short>(LOWORD(point));
    int y = static_cast<short>(HIWORD(point));
    if (point == -1) {
        // From the keyboard: under the row it is about.
        CRect rect;
        m_list.GetItemRect(row, &rect, LVIR_BOUNDS);
        // A row scrolled sideways starts left of the list: the menu goes where the row is seen.
        rect.left = std::max<LONG>(rect.left, 0);
        m_list.ClientToScreen(&rect);
        x = rect.left + 8;
        y = rect.bottom;
    }

    const bool canKick = m_actions.supports(devices::Capability::Kick);
    const bool canBlock = m_actions.supports(devices::Capability::Block);
    CMenu menu;
    menu.AppendMenu(MF_STRING | (canKick ? MF_ENABLED : MF_GRAYED), kKickItem, TEXT("&Kick"));
    menu.AppendMenu(MF_STRING | (canBlock ? MF_ENABLED : MF_GRAYED), kBlockItem, TEXT("&Block"));
    if (!canKick || !canBlock) {
        // Said in the menu itself, where the person looks, and read by assistive tools with the items.
        const CString why = FromWide(
            m_actions.whyUnsupported(!canKick ? devices::Capability::Kick : devices::Capability::Block));
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING | MF_GRAYED, kReasonItem, why.c_str());
    }
    const UINT_PTR chosen = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, x, y, &m_owner);
    if ((chosen != kKickItem || !canKick) && (chosen != kBlockItem || !canBlock)) {
        return true;
    }

    m_owner.BeginWaitCursor();
    const DWORD error = chosen == kKickItem ? m_actions.kick(mac) : m_actions.block(mac);
    m_owner.EndWaitCursor();
    const CString line = DeviceActionLine(macText, static_cast<UINT>(chosen), error);
    m_log(line);
    if (error != 0) {
        AfxMessageBox(line.c_str(), MB_ICONERROR);
    }
    return true;
}

} // namespace pondwick::extras
