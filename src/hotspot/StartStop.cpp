// The window's start and stop of the hotspot, and the loading of its settings into the window.
#include "app/PondwickDlg.h"
#include "diagnosis/DiagnosisBox.h"
#include "platform/os/strsafe.h"
#include "platform/os/version.h"
#include "platform/ui/message_box.h"

#include <algorithm>

namespace {

// The window thread keeps still this long after a successful start or stop, so that the notifications the
// service sends meanwhile are handled together once it moves again.
constexpr DWORD kSettlePauseMs = 1000;

// From 6.2 on the hosted network must run before sharing can be set up with its adapter; earlier versions
// share first. A failed version query leaves 0.0, which counts as earlier.
bool StartsBeforeSharing() {
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    GetVersionExW(&version);
    return version.dwMajorVersion > 6 || (version.dwMajorVersion == 6 && version.dwMinorVersion >= 2);
}

} // namespace

void CPondwickDlg::OnClickedStart() {
    BeginWaitCursor();
    if (!ValidateInput()) {
        EndWaitCursor();
        return;
    }

    HRESULT hr = S_OK;
    LPCWSTR message = nullptr;
    const bool stopping = m_bHostedNetworkStarted;
    if (stopping) {
        hr = StopHotspot();
        message = TEXT("Failed to stop the hostednetwork");
    } else {
        hr = StartHotspot();
        message = TEXT("Failed to start the hosted network");
    }

    if (SUCCEEDED(hr)) {
        RestoreWaitCursor();
        PauseWindowThread(kSettlePauseMs);
        EndWaitCursor();
        return;
    }

    // A failed sequence leaves the controls as the hotspot really is, never all disabled. A failed start
    // knows that itself: the window's flag is set exactly when the service accepted the start, while the
    // manager learns of the start only from the notification that follows, which may not have been handled
    // yet. After a failed stop the manager's answer decides, as it has seen the network end outside the
    // program; without an answer the window's flag stands.
    bool started = m_bHostedNetworkStarted;
    // A stop whose network did end (only its sharing failed) has left the window idle already.
    if (stopping && m_bHostedNetworkStarted && m_HostedNetwork.QueryStarted(started) != S_OK) {
        started = m_bHostedNetworkStarted;
    }
    m_bHostedNetworkStarted = started;
    if (started) {
        m_BtnStart.EnableWindow(FALSE);
        m_BtnStop.EnableWindow(TRUE);
        EnableSettingsControls(false);
    } else {
        EnableInputControls();
    }

    WCHAR text[256];
    if (FAILED(StringCchPrintfW(text, 256, TEXT("%s. Error code %x."), message, hr))) {
        MessageBoxW(m_hWnd, message, nullptr, MB_ICONERROR);
    } else {
        MessageBoxW(m_hWnd, text, nullptr, MB_ICONERROR);
    }
    pondwick::diagnosis::ShowDiagnosisBoxOnProblem(*this);
    EndWaitCursor();
}

void CPondwickDlg::OnClickedStop() {
    if (m_bHostedNetworkStarted) {
        OnClickedStart();
    }
}

HRESULT CPondwickDlg::StartHotspot() {
    const bool startFirst = StartsBeforeSharing();
    bool sharingAttempted = false;
    HRESULT hr = S_OK;

    // A limit that is not an integer has been reported by the exchange itself; the previous one stays.
    UpdateData(TRUE);
    DisableInputControls();

    // The service's settings may have changed outside the program since the window last read them (another
    // tool, a reset of the service, a change while the radio was away). The start compares with what the
    // service holds now, so that what runs is what the window shows; what cannot be read is written.
    bool connectionKnown = false;
    if (m_HostedNetwork.ReloadConnectionSettings() == S_OK) {
        CString name;
        DWORD peers = 0;
        if (m_HostedNetwork.QueryNetworkName(name) == S_OK && m_HostedNetwork.QueryMaxPeers(peers) == S_OK) {
            m_strSsid = name;
            m_nMaxPeers = static_cast<int>(peers);
            connectionKnown = true;
        }
    }
    CString storedKey;
    const bool keyKnown = m_HostedNetwork.QueryKey(storedKey) == S_OK;
    if (keyKnown) {
        m_strKey = storedKey;
    }

    do {
        CString ssid;
        m_EditSsid.GetWindowText(ssid);
        if (!connectionKnown || ssid != m_strSsid || m_nMaxClients != m_nMaxPeers) {
            const bool savedPolicyAllowed = m_bIcsPolicyAllowed;
            // Without the rights to share there is no manager to re-create, and a new one would let the
            // refresh button fill the disabled list.
            const bool recreate = startFirst && m_bIsAdmin && m_bIcsPolicyAllowed;
            if (recreate) {
                // The sharing service keeps a hold on the hosted adapter while it lives; it must let go while
                // the adapter's settings change. The flag keeps the availability handler away from it.
                m_bIcsPolicyAllowed = false;
                CIcsController::Destroy(m_pIcsController);
            }
            // The up-down control bounds only its arrows: a typed limit reaches the service as it is.
            hr = m_HostedNetwork.ApplyConnectionSettings(ssid, static_cast<DWORD>(m_nMaxClients));
            if (hr == S_OK) {
                m_strSsid = ssid;
                m_nMaxPeers = m_nMaxClients;
            }
            if (recreate) {
                m_hrIcsCreate = CIcsController::Create(m_pIcsController); // its failure is told at sharing
                m_bIcsPolicyAllowed = savedPolicyAllowed;
            }
            if (hr != S_OK) {
                break;
            }
        }

        CString key;
        m_EditKey.GetWindowText(key);
        if (!keyKnown || key != m_strKey) {
            if (hr = m_HostedNetwork.ApplyKey(key); hr != S_OK) {
                break;
            }
            m_strKey = key;
        }

        if (startFirst) {
            if (hr = m_HostedNetwork.StartNetwork(); hr != S_OK) {
                break;
            }
            OnStartedUsing();
        }

        if (m_bIcsUsable && m_pIcsController != nullptr) {
            m_pIcsController->SaveSharingState();
            hr = EnableIcsForSelectedSource();
            sharingAttempted = true;
            if (hr != S_OK) {
                break;
            }
        } else if (m_bIcsUsable && FAILED(m_hrIcsCreate) && HasSelectedSource()) {
            // The ICS manager could not be made again after a settings change: the hotspot would run
            // without the Internet the user chose to share, so it fails as any other sharing does.
            hr = ReportIcsFailure(m_hrIcsCreate);
            break;
        }

        if (startFirst) {
            return S_OK;
        }
        if (hr = m_HostedNetwork.StartNetwork(); hr != S_OK) {
            break;
        }
        OnStartedUsing();
        return S_OK;
    } while (false);

    if (m_bIcsUsable && sharingAttempted && m_pIcsController != nullptr) {
        m_pIcsController->RestoreSharingState();
        // The sharing in force now is what was there before the attempt, not this window's: a later stop or
        // loss of the network must leave it alone.
        m_bIcsActive = false;
    }
    return hr;
}

bool CPondwickDlg::HasSelectedSource() {
    const int selected = m_ComboSource.GetCurSel();
    if (selected < 0) {
        return false;
    }
    const DWORD_PTR data = m_ComboSource.GetItemData(selected);
    return data != 0 && data != static_cast<DWORD_PTR>(CB_ERR);
}

void CPondwickDlg::OnStartedUsing() {
    LogActivity(TEXT("Started using hosted Network."));
    m_bHostedNetworkStarted = true;
    m_HostedNetwork.QueryAdapterGuid(m_HostedNetworkGuid);
    m_BtnStart.EnableWindow(FALSE);
    m_BtnStop.EnableWindow(TRUE);
    m_EditSsid.EnableWindow(FALSE);
    m_EditKey.EnableWindow(FALSE);
    m_ComboSource.EnableWindow(FALSE);
    m_EditMaxClients.EnableWindow(FALSE);
    m_SpinMaxClients.EnableWindow(FALSE);
}

HRESULT CPondwickDlg::StopHotspot() {
    m_BtnStart.EnableWindow(FALSE);
    m_BtnStop.EnableWindow(FALSE);

    HRESULT hr = S_OK;
    HRESULT sharingResult = S_OK;
    if (m_bIcsActive && m_bIcsUsable) {
        sharingResult = DisableOwnSharing();
        hr = m_HostedNetwork.ForceStopNetwork();
    } else {
        hr = m_HostedNetwork.StopNetwork();
    }
    if (hr == S_OK) {
        OnStoppedUsing(); // tries the sharing once more if it is still in force
    }
    // The network may have stopped, but a stop that leaves a connection shared is no success.
    if (SUCCEEDED(hr) && m_bIcsActive && m_bIcsUsable && FAILED(sharingResult)) {
        hr = sharingResult;
    }
    return hr;
}

HRESULT CPondwickDlg::DisableOwnSharing() {
    const HRESULT hr = m_pIcsController != nullptr ? m_pIcsController->DisableAllSharing() : S_OK;
    if (SUCCEEDED(hr)) {
        LogActivity(TEXT("Successfully disabled ICS."));
        m_bIcsActive = false;
        return S_OK;
    }
    WCHAR text[256];
    if (FAILED(StringCchPrintfW(text, 256, TEXT("Failed to disable ICS. Error code %x."), hr))) {
        LogActivity(TEXT("Failed to disable ICS."));
    } else {
        LogActivity(text);
    }
    return hr;
}

void CPondwickDlg::OnStoppedUsing() {
    if (!m_bHostedNetworkStarted) {
        return;
    }
    LogActivity(TEXT("Stopped using hosted network."));
    if (m_bIcsActive && m_bIcsUsable) {
        DisableOwnSharing();
    }
    m_bHostedNetworkStarted = false;
    m_BtnStart.EnableWindow(TRUE);
    m_BtnStop.EnableWindow(FALSE);
    EnableInputControls();
}

void CPondwickDlg::LoadHostedNetworkSettings() {
    // The manager's copy of the name and limit dates from its opening; the service may hold others now.
    if (m_HostedNetwork.ReloadConnectionSettings() != S_OK) {
        return;
    }
    if (m_HostedNetwork.QueryNetworkName(m_strSsid) != S_OK) {
        return;
    }
    DWORD maxPeers = 0;
    if (m_HostedNetwork.QueryMaxPeers(maxPeers) != S_OK) {
        return;
    }
    m_nMaxPeers = static_cast<int>(maxPeers);
    if (m_HostedNetwork.QueryKey(m_strKey) != S_OK) {
        return;
    }
    m_HostedNetwork.QueryAdapterGuid(m_HostedNetworkGuid); // a failure keeps the GUID known before
    bool started = false;
    if (m_HostedNetwork.QueryStarted(started) != S_OK) {
        return;
    }

    m_EditSsid.SetWindowText(m_strSsid);
    m_EditKey.SetWindowText(m_strKey);
    m_nMaxClients = std::min(m_nMaxPeers, 10);
    UpdateData(FALSE);
    m_bHostedNetworkStarted = started;
    m_BtnStart.EnableWindow(!started);
    m_BtnStop.EnableWindow(started);
    EnableSettingsControls(!started);
    if (started) {
        LogActivity(TEXT("Hosted network has already started."));
    }
}
