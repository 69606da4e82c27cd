// The window's side of sharing: the Internet source list, sharing the chosen source with the hotspot, the
// sharing policy, and the input controls around a start.
#include "app/PondwickDlg.h"
#include "platform/os/strsafe.h"
#include "platform/security/registry.h"
#include "platform/ui/message_box.h"

#include <algorithm>

namespace {

constexpr WCHAR kPolicyKey[] = TEXT("SOFTWARE\\Policies\\Microsoft\\Windows\\Network Connections");
constexpr WCHAR kPolicyValue[] = TEXT("NC_ShowSharedAccessUI");
constexpr WCHAR kUnreadableHeading[] =
    TEXT("These network connections cannot be read, so they are left out of the Internet Source list:");
constexpr WCHAR kUnnamedConnection[] = TEXT("A connection whose name cannot be read");

} // namespace

void CPondwickDlg::RebuildIcsConnectionList() {
    if (m_pIcsController == nullptr) {
        return;
    }
    m_IcsConnections.ReleaseAll();
    const LONG count = m_pIcsController->GetConnectionCount();
    for (LONG index = 0; index < count; ++index) {
        CIcsConnectionInfo* info = m_pIcsController->CreateConnectionInfo(index);
        if (info == nullptr) {
            break; // the connections after one that could not be made are not listed
        }
        m_IcsConnections.AddTail(info); // the list takes over the reference the record was made with
    }
}

void CPondwickDlg::ReportUnreadableConnections() {
    std::vector<CString> unreadable;
    bool anyNew = false;
    for (auto position = m_IcsConnections.GetHeadPosition(); position != nullptr;) {
        const CIcsConnectionInfo* info = m_IcsConnections.GetNext(position);
        if (info == nullptr || SUCCEEDED(info->m_hrRead)) {
            continue;
        }
        const CString name = info->m_strName.empty() ? CString(kUnnamedConnection) : info->m_strName;
        WCHAR text[256];
        if (FAILED(StringCchPrintfW(text, 256, TEXT("%s. Error code %x."), name.c_str(), info->m_hrRead))) {
            StringCchPrintfW(text, 256, TEXT("%s."), name.c_str());
        }
        const CString entry = text;
        if (std::find(m_UnreadableToldOf.begin(), m_UnreadableToldOf.end(), entry) ==
            m_UnreadableToldOf.end()) {
            anyNew = true;
            LogActivity((CString(TEXT("Cannot read the connection ")) + entry).c_str());
        }
        unreadable.push_back(entry);
    }
    // A connection that becomes readable and fails again later is told of again.
    m_UnreadableToldOf = unreadable;
    if (!anyNew) {
        return;
    }
    CString box = kUnreadableHeading;
    for (const CString& entry : unreadable) {
        box += TEXT("\n");
        box += entry;
    }
    MessageBoxW(m_hWnd, box.c_str(), nullptr, MB_ICONERROR);
}

void CPondwickDlg::RefreshInternetSources() {
    if (m_pIcsController == nullptr) {
        return;
    }
    RebuildIcsConnectionList();

    // The hotspot's own adapter is told apart only by its GUID. When the settings load could not read it,
    // it is asked for once more here, or the adapter would be offered as a source of its own; a failure
    // leaves it unknown as before.
    if (m_HostedNetworkGuid == GUID_NULL) {
        m_HostedNetwork.QueryAdapterGuid(m_HostedNetworkGuid);
    }

    if (m_bHostedNetworkStarted && !m_IcsConnections.IsEmpty()) {
        for (auto position = m_IcsConnections.GetHeadPosition(); position != nullptr;) {
            const CIcsConnectionInfo* info = m_IcsConnections.GetNext(position);
            if (info != nullptr && info->m_Guid == m_HostedNetworkGuid) {
                m_bIcsActive = info->m_bShareable && info->m_bSharingEnabled && info->m_bPrivate;
                break;
            }
        }
    }
    if (m_bIcsActive) {
        m_bIcsUsable = true;
    }

    FillInternetSourceList();

    if (!m_bIcsUsable) {
        m_ComboSource.EnableWindow(FALSE);
    } else if (m_bIcsActive) {
        LogActivity(TEXT("ICS has already been started."));
    }
}

void CPondwickDlg::FillInternetSourceList() {
    CString remembered;
    if (const int selected = m_ComboSource.GetCurSel(); selected >= 0) {
        m_ComboSource.GetLBText(selected, remembered);
    }
    for (int item = m_ComboSource.GetCount() - 1; item >= 0; --item) {
        m_ComboSource.DeleteString(item);
    }

    for (auto position = m_IcsConnections.GetHeadPosition(); position != nullptr;) {
        CIcsConnectionInfo* info = m_IcsConnections.GetNext(position);
        // The hotspot's own adapter is the private side; it is never offered as a source.
        if (info == nullptr || !info->m_bShareable || info->m_Guid == m_HostedNetworkGuid) {
            continue;
        }
        const int item = m_ComboSource.AddString(info->m_strName);
        if (item < 0) {
            continue;
        }
        // The item holds no reference: the list is replaced only together with the items.
        m_ComboSource.SetItemData(item, reinterpret_cast<DWORD_PTR>(info));
        if (item == 0) {
            m_ComboSource.SetCurSel(item);
        }
        if (m_bHostedNetworkStarted && m_bIcsUsable && info->m_bSharingEnabled && info->m_bPublic) {
            m_ComboSource.SetCurSel(item);
        }
    }

    if (!remembered.empty()) {
        const int count = m_ComboSource.GetCount();
        for (int item = 0; item < count; ++item) {
            CString text;
            m_ComboSource.GetLBText(item, text);
            if (text == remembered) {
                m_ComboSource.SetCurSel(item);
                break;
            }
        }
    }
}

HRESULT CPondwickDlg::EnableIcsForSelectedSource() {
    if (m_pIcsController == nullptr || !m_bIcsUsable) {
        return S_OK;
    }
    const int selected = m_ComboSource.GetCurSel();
    if (selected < 0) {
        return S_OK;
    }
    const DWORD_PTR data = m_ComboSource.GetItemData(selected);
    if (data == 0 || data == static_cast<DWORD_PTR>(CB_ERR)) {
        return S_OK;
    }
    const GUID publicGuid = reinterpret_cast<const CIcsConnectionInfo*>(data)->m_Guid;

    HRESULT hr = m_pIcsController->ShareConnection(publicGuid, m_HostedNetworkGuid);
    if (hr != S_OK) {
        // The table may be out of date (a connection came or went); read it again and try once more.
        hr = m_pIcsController->Refresh();
        if (hr == S_OK) {
            hr = m_pIcsController->ShareConnection(publicGuid, m_HostedNetworkGuid);
        }
    }
    if (hr == S_OK) {
        LogActivity(TEXT("Successfully enabled ICS."));
        m_bIcsActive = true;
        return S_OK;
    }

    return ReportIcsFailure(hr);
}

HRESULT CPondwickDlg::ReportIcsFailure(HRESULT hr) {
    WCHAR text[256];
    if (FAILED(StringCchPrintfW(text, 256, TEXT("Failed to enable ICS. Error code %x."), hr))) {
        StringCchPrintfW(text, 256, TEXT("Failed to enable ICS."));
    }
    MessageBoxW(m_hWnd, text, nullptr, MB_ICONERROR);
    LogActivity(text);
    return hr;
}

void CPondwickDlg::OnRefreshInternetSources() {
    if (m_pIcsController == nullptr) {
        return;
    }
    m_pIcsController->Refresh(); // a failed refresh leaves an empty table, which the list then shows
    RefreshInternetSources();
    ReportUnreadableConnections();
}

bool CPondwickDlg::IsIcsAllowedByPolicy() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPolicyKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return true; // no policy set
    }
    DWORD value = 1;
    DWORD size = sizeof(value);
    const LONG status = RegGetValueW(key, nullptr, kPolicyValue, RRF_RT_DWORD, nullptr, &value, &size);
    RegCloseKey(key);
    // Only a readable value of 0 forbids sharing.
    return status != ERROR_SUCCESS || value != 0;
}

void CPondwickDlg::DisableInputControls() {
    m_EditSsid.EnableWindow(FALSE);
    m_EditKey.EnableWindow(FALSE);
    m_ComboSource.EnableWindow(FALSE);
    m_BtnStart.EnableWindow(FALSE);
    m_BtnStop.EnableWindow(FALSE);
    m_BtnRefresh.EnableWindow(FALSE);
    m_EditMaxClients.EnableWindow(FALSE);
    m_SpinMaxClients.EnableWindow(FALSE);
}

void CPondwickDlg::EnableInputControls() {
    m_EditSsid.EnableWindow(TRUE);
    m_EditKey.EnableWindow(TRUE);
    if (m_bIsAdmin && m_bIcsPolicyAllowed && m_bIcsUsable) {
        m_ComboSource.EnableWindow(TRUE);
    }
    m_BtnStart.EnableWindow(!m_bHostedNetworkStarted);
    m_BtnStop.EnableWindow(m_bHostedNetworkStarted);
    m_BtnRefresh.EnableWindow(TRUE);
    m_EditMaxClients.EnableWindow(TRUE);
    m_SpinMaxClients.EnableWindow(TRUE);
}
