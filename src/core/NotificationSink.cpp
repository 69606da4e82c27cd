#include "core/NotificationSink.h"

#include "clients/WlanDevice.h"
#include "core/WlanStation.h"
#include "platform/os/critical_section_lock.h"

#include <new>

using pondwick::os::CriticalSectionLock;

CNotificationSink::CNotificationSink(HWND notifyWnd) : m_hNotifyWnd(notifyWnd) {
    InitializeCriticalSection(&m_Lock);
}

CNotificationSink::~CNotificationSink() {
    DeleteCriticalSection(&m_Lock);
    // m_Queue's destruction then releases the remaining notifications from the last to the first.
}

void CNotificationSink::NotifyNetworkStarted() {
    NotifyWithoutPayload(HNN_STARTED);
}
void CNotificationSink::NotifyNetworkStopped() {
    NotifyWithoutPayload(HNN_STOPPED);
}
void CNotificationSink::NotifyNetworkUnavailable() {
    NotifyWithoutPayload(HNN_NOT_AVAILABLE);
}
void CNotificationSink::NotifyNetworkAvailable() {
    NotifyWithoutPayload(HNN_AVAILABLE);
}
void CNotificationSink::NotifyStationJoined(CWlanStation* station) {
    NotifyStation(HNN_STATION_JOIN, station);
}
void CNotificationSink::NotifyStationLeft(CWlanStation* station) {
    NotifyStation(HNN_STATION_LEAVE, station);
}

void CNotificationSink::NotifyWithoutPayload(DWORD kind) {
    PostNotification(new (std::nothrow) CHostedNetworkNotification(kind, nullptr));
}

void CNotificationSink::NotifyStation(DWORD kind, CWlanStation* station) {
    if (station == nullptr) {
        return;
    }
    BYTE mac[6];
    for (int i = 0; i < 6; ++i) {
        mac[i] = station->m_MacAddress[i];
    }
    CWlanDevice* device = nullptr;
    try {
        device = new (std::nothrow) CWlanDevice(mac);
    } catch (const std::bad_alloc&) {
        // The device's own members could not be allocated: the event is dropped like the device itself.
    }
    if (device == nullptr) {
        return;
    }
    PostNotification(new (std::nothrow) CHostedNetworkNotification(kind, device));
    // The notification, if there is one, holds its own reference; without one this destroys the device.
    device->Release();
}

void CNotificationSink::PostNotification(CHostedNetworkNotification* notification) {
    if (notification == nullptr) {
        return;
    }
    int queued = 0;
    try {
        CriticalSectionLock guard(m_Lock);
        m_Queue.AddTail(notification);
        queued = m_Queue.GetCount();
    } catch (const std::bad_alloc&) {
        // This runs on the wireless service's thread, where nobody could handle the exception: the event
        // is dropped like one whose notification could not be allocated.
        notification->Release();
        return;
    }
    // Posted outside the lock; a message is already on its way when the queue held something before.
    if (queued == 1) {
        PostMessageW(m_hNotifyWnd, WM_HOSTED_NETWORK_EVENT, 0, 0);
    }
}

CHostedNetworkNotification* CNotificationSink::GetNextNotification() {
    CriticalSectionLock guard(m_Lock);
    if (m_Queue.IsEmpty()) {
        return nullptr;
    }
    return m_Queue.RemoveHead();
}
