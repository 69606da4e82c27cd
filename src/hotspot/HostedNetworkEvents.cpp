// The window's reaction to the hosted network's notifications, drained from the sink's queue.
#include "app/PondwickDlg.h"

void CPondwickDlg::ProcessHostedNetworkEvents() {
    if (m_pNotificationSink == nullptr) {
        return;
    }
    // Each notification is taken out under the sink's lock and handled without it, so the service's thread
    // can queue more meanwhile; those are handled in this same call.
    for (CHostedNetworkNotification* notification = m_pNotificationSink->GetNextNotification();
         notification != nullptr; notification = m_pNotificationSink->GetNextNotification()) {
        CRefObject* object = notification->m_pObject;
        if (object != nullptr) {
            object->AddRef();
        }
        switch (notification->m_nKind) {
        case HNN_STARTED:
            LogActivity(TEXT("Hosted network is now started."));
            m_StaticStatus.SetWindowText(TEXT("The hosted network is active"));
            m_StaticOnOff.SetWindowText(TEXT("ON"));
            OnStartedElsewhere();
            break;
        case HNN_STOPPED:
            LogActivity(TEXT("Hosted network is now stopped."));
            m_StaticStatus.SetWindowText(TEXT("The hosted network is idle"));
            m_StaticOnOff.SetWindowText(TEXT("OFF"));
            OnStoppedElsewhere();
            break;
        case HNN_STATION_JOIN:
            if (object != nullptr) {
                // The sink makes join and leave notifications with devices only.
                OnStationJoined(static_cast<CWlanDevice*>(object));
            }
            break;
        case HNN_STATION_LEAVE:
            if (object != nullptr) {
                OnStationLeft(static_cast<CWlanDevice*>(object));
            }
            break;
        case HNN_NOT_AVAILABLE:
            OnNetworkUnavailable();
            break;
        case HNN_AVAILABLE:
            OnNetworkAvailable();
            break;
        default:
            break;
        }
        if (object != nullptr) {
            object->Release();
        }
        notification->Release();
    }
    AwaitDepartingResolvers();
}

void CPondwickDlg::OnStartedElsewhere() {
    // A window that started the network itself is in the started state before the notification is handled;
    // any other (a second window, a tool, the service picked up again) follows the network as it would find
    // it at start-up, settings included, so that its Stop can end it.
    if (m_bHostedNetworkStarted) {
        return;
    }
    LoadHostedNetworkSettings();
    // Settings that cannot be read leave the fields as they were, but not the buttons: the network runs.
    if (bool started = false;
        !m_bHostedNetworkStarted && m_HostedNetwork.QueryStarted(started) == S_OK && started) {
        m_bHostedNetworkStarted = true;
        m_BtnStart.EnableWindow(FALSE);
        m_BtnStop.EnableWindow(TRUE);
        EnableSettingsControls(false);
    }
}

void CPondwickDlg::OnStoppedElsewhere() {
    // Likewise a window that stopped the network has left the started state already. Sharing this window
    // set up for the network ends with it. Notifications arrive late: a stop that is followed by a start
    // (this window's own, or a restart elsewhere) is over by the time it is read, so the network as it is
    // now decides, not the notification.
    if (bool started = true;
        m_bHostedNetworkStarted && m_HostedNetwork.QueryStarted(started) == S_OK && !started) {
        OnStoppedUsing();
    }
}

void CPondwickDlg::OnNetworkUnavailable() {
    LogActivity(TEXT("Hosted network is not available on current NIC(s)."));
    m_StaticStatus.SetWindowText(TEXT("The hosted network is unavailable"));
    m_StaticOnOff.SetWindowText(TEXT("OFF"));
    m_bHostedNetworkStarted = false;
    if (m_bIcsActive && m_bIcsUsable) {
        DisableOwnSharing();
    }
    m_BtnStart.EnableWindow(FALSE);
    m_BtnStop.EnableWindow(FALSE);
    m_ComboSource.EnableWindow(FALSE);
}

void CPondwickDlg::OnNetworkAvailable() {
    LogActivity(TEXT("Hosted network is available on current NIC(s)."));
    m_StaticStatus.SetWindowText(TEXT("The hosted network is idle"));
    m_StaticOnOff.SetWindowText(TEXT("OFF"));
    m_bHostedNetworkStarted = false;
    LoadHostedNetworkSettings();
    // The policy flag is false while a start re-creates the ICS manager.
    if (m_bIsAdmin && m_bIcsPolicyAllowed && m_pIcsController != nullptr) {
        m_pIcsController->Refresh();
        RefreshInternetSources();
    }
    m_BtnStart.EnableWindow(TRUE);
    m_BtnStop.EnableWindow(FALSE);
    EnableInputControls();
}
