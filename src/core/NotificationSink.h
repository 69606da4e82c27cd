// The bridge from the wireless service's thread to the window thread: each event becomes a queued
// notification, and the window is woken with one posted message per empty-to-non-empty change of the queue.
#pragma once

#include "core/HostedNetworkNotification.h"
#include "core/RefList.h"
#include "platform/os/sync.h"
#include "platform/ui/message.h"
#include "wlan/HostedNetworkNotificationSink.h"

// Posted with both parameters 0; it carries nothing but "the queue may hold notifications".
inline constexpr UINT WM_HOSTED_NETWORK_EVENT = WM_APP + 1;

class CNotificationSink final : public CHostedNetworkNotificationSink {
public:
    explicit CNotificationSink(HWND notifyWnd);
    CNotificationSink(const CNotificationSink&) = delete;
    CNotificationSink& operator=(const CNotificationSink&) = delete;
    // Releases whatever is still queued without dispatching it. The owner detaches the sink from the manager
    // first, so no notification can arrive during or after destruction.
    ~CNotificationSink();

    // Called on the wireless service's thread (or on the window thread from sink registration). Each queues
    // one notification; a notification or device that cannot be allocated drops the event silently.
    void NotifyNetworkStarted() override;
    void NotifyNetworkStopped() override;
    void NotifyNetworkUnavailable() override;
    void NotifyNetworkAvailable() override;
    void NotifyStationJoined(CWlanStation* station) override;
    void NotifyStationLeft(CWlanStation* station) override;

    // Window thread: the oldest queued notification, whose reference passes to the caller, or null when the
    // queue is empty.
    CHostedNetworkNotification* GetNextNotification();

private:
    void NotifyWithoutPayload(DWORD kind);
    void NotifyStation(DWORD kind, CWlanStation* station);
    // Takes over the caller's reference to `notification`; null is ignored.
    void PostNotification(CHostedNetworkNotification* notification);

    CRefList<CHostedNetworkNotification> m_Queue; // guarded by m_Lock; oldest at the head
    const HWND m_hNotifyWnd;
    CRITICAL_SECTION m_Lock; // guards m_Queue only; nothing is called while it is held
};
