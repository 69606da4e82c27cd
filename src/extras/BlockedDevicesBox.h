// The box of blocked devices, from the window menu: each blocked MAC with its name where one is known, and
// Unblock.
#pragma once

#include "extras/DeviceActions.h"
#include "extras/DeviceMenu.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

#include <functional>
#include <vector>

namespace pondwick::extras {

// The name a device is known by (its label or host name), or empty.
using NameOf = std::function<CString(const devices::MacAddress&)>;

// The activity line of an unblock, or of its failure.
CString UnblockLine(const CString& mac, DWORD error);

class CBlockedDevicesDlg : public CDialog {
public:
    CBlockedDevicesDlg(CWnd* parent, const DeviceActions& actions, NameOf nameOf, ActivityLog log);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnUnblock();

    const DeviceActions& m_actions;
    NameOf m_nameOf;
    ActivityLog m_log;
    std::vector<devices::MacAddress> m_blocked; // one per row, in the rows' order
    CListCtrl m_ListDevices;
    CButton m_BtnUnblock;
};

// Blocking: shows the box over `owner`; a machine that cannot block says why instead.
void ShowBlockedDevices(CWnd& owner, const DeviceActions& actions, NameOf nameOf, ActivityLog log);

} // namespace pondwick::extras
