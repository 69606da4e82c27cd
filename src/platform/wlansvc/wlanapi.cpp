// The client library of the hosted-network API: handles, notification delivery and the buffers handed to
// callers, over whichever backend is current. Only portable code lives here.
#include "platform/wlansvc/wlanapi.h"

#include "platform/os/handle.h"
#include "platform/os/thread.h"
#include "platform/win/errors.h"
#include "platform/wlansvc/backend.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <new>

namespace {

using pondwick::wlansvc::Notification;
using pondwick::wlansvc::NotificationListener;
using pondwick::wlansvc::Session;

// One open client handle. Its notifications are queued by the backend's thread and handed to the callback
// by a thread of its own, one at a time.
class ClientHandle final : public NotificationListener {
public:
    // Set once, before the handle is published; read-only afterwards.
    void SetSession(std::unique_ptr<Session> session) { m_session = std::move(session); }

    // Dereferences without a check. WlanOpenHandle calls SetSession before it adds the handle to
    // g_handles, so every handle returned by Find already holds a session.
    Session& GetSession() { return *m_session; }

    // Runs on the backend's thread. It drops the notification once closing has begun, when no
    // callback is registered, or when the notification's source bits miss the registered ones; a
    // registered source of NONE therefore drops everything. Otherwise it queues the notification
    // and wakes Deliver.
    void OnServiceNotification(const Notification& notification) override {
        std::lock_guard lock(m_mutex);
        if (m_closing || m_callback == nullptr || (notification.source & m_source) == 0) {
            return;
        }
        m_queue.push_back(notification);
        m_changed.notify_all();
    }

    // The delivery thread keeps `self` alive, so a handle closed from inside its own callback lives on until
    // that callback has returned. Returns a Win32 code: the delivery thread may fail to start, and then
    // nothing is registered.
    DWORD Register(const std::shared_ptr<ClientHandle>& self, DWORD source,
                   WLAN_NOTIFICATION_CALLBACK callback, PVOID context) {
        std::unique_lock lock(m_mutex);
        // NONE or a null callback unregisters. Clearing the queue means nothing already waiting is
        // delivered afterwards. The delivery thread is kept for any later registration.
        if (source == WLAN_NOTIFICATION_SOURCE_NONE || callback == nullptr) {
            m_callback = nullptr;
            m_source = WLAN_NOTIFICATION_SOURCE_NONE;
            m_queue.clear();
            // Outside the delivery thread, unregistering also means no callback is still running.
            if (GetCurrentThreadId() != m_deliveryId) {
                m_changed.wait(lock, [this] { return !m_inCallback; });
            }
            return ERROR_SUCCESS;
        }
        // Only the first registration starts a thread. Later ones just replace the callback,
        // context and source under the lock.
        if (m_delivery == nullptr) {
            // A platform thread, so that its failure to start is a result (and can be provoked by tests).
            auto* keepAlive = new (std::nothrow) std::shared_ptr<ClientHandle>(self);
            if (keepAlive == nullptr) {
                return ERROR_NOT_ENOUGH_MEMORY;
            }
            DWORD id = 0;
            m_delivery = CreateThread(nullptr, 0, DeliverRoutine, keepAlive, 0, &id);
            if (m_delivery == nullptr) {
                // The thread never ran, so its reference is released here. m_delivery stays null,
                // so the next registration tries again.
                delete keepAlive;
                const DWORD error = GetLastError();
                // A failure that left the last error at ERROR_SUCCESS is reported as
                // ERROR_NOT_ENOUGH_MEMORY, so the caller never sees success without a thread.
                return error != ERROR_SUCCESS ? error : ERROR_NOT_ENOUGH_MEMORY;
            }
            m_deliveryId = id;
        }
        // The new pair is visible to Deliver from its next notification onward, because Deliver
        // copies the pair under this same lock.
        m_callback = callback;
        m_context = context;
        m_source = source;
        return ERROR_SUCCESS;
    }

    // WlanRegisterNotification reads this before Register changes it, which gives the caller the
    // previous source.
    DWORD RegisteredSource() {
        std::lock_guard lock(m_mutex);
        return m_source;
    }

    // Blocks until a callback in flight on another thread has returned.
    void Close() {
        // No notification reaches the queue once the session is closed.
        m_session->Close();
        HANDLE delivery = nullptr;
        DWORD deliveryId = 0;
        {
            std::lock_guard lock(m_mutex);
            // Once m_closing is set, OnServiceNotification drops everything and Deliver returns at
            // its next wake. Taking the thread handle out under the lock means that only this call
            // waits on it and closes it.
            m_closing = true;
            m_queue.clear();
            delivery = m_delivery;
            deliveryId = m_deliveryId;
            m_delivery = nullptr;
        }
        // Wakes a Deliver that is waiting on an empty queue, so it sees m_closing.
        m_changed.notify_all();
        if (delivery == nullptr) {
            return;
        }
        // Closed from inside our own callback, the thread ends when that callback returns; waiting for it
        // here would wait for ourselves.
        if (deliveryId != GetCurrentThreadId()) {
            // Deliver checks m_closing only between callbacks, so this wait also covers any
            // callback in flight.
            WaitForSingleObject(delivery, INFINITE); // blocks
        }
        // Closing a thread handle does not stop the thread, so a close made from inside the
        // callback lets the thread run on to its end.
        CloseHandle(delivery);
    }

private:
    // Takes over the reference that Register made for the thread.
    static DWORD WINAPI DeliverRoutine(LPVOID parameter) {
        // The parameter is the heap shared_ptr made in Register. Deleting it after Deliver
        // releases the thread's reference, which may be the last one.
        auto* self = static_cast<std::shared_ptr<ClientHandle>*>(parameter);
        (*self)->Deliver();
        delete self;
        return 0;
    }

    void Deliver() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            // Wakes for closing or for a queued notification. Closing is tested first, so
            // notifications still queued at close are never delivered.
            m_changed.wait(lock, [this] { return m_closing || !m_queue.empty(); });
            if (m_closing) {
                return;
            }
            Notification notification = std::move(m_queue.front());
            m_queue.pop_front();
            // Callback and context are copied under the lock, so a concurrent Register changes
            // them only for later notifications.
            const WLAN_NOTIFICATION_CALLBACK callback = m_callback;
            const PVOID context = m_context;
            // A notification with no callback to receive it is discarded, and the loop goes back
            // to waiting.
            if (callback == nullptr) {
                continue;
            }
            // Set before unlocking, so an unregister on another thread sees the callback as
            // running and waits for it.
            m_inCallback = true;
            lock.unlock();
            // By field: the platform's record has more of them than this library fills.
            WLAN_NOTIFICATION_DATA data{};
            data.NotificationSource = notification.source;
            data.NotificationCode = notification.code;
            data.dwDataSize = static_cast<DWORD>(notification.data.size());
            // pData points into this local notification, so it is valid only until the callback
            // returns; empty data is passed as null.
            data.pData = notification.data.empty() ? nullptr : notification.data.data();
            callback(&data, context);
            lock.lock();
            // Clearing the flag and notifying wakes an unregister that is waiting in Register for
            // this callback to end.
            m_inCallback = false;
            m_changed.notify_all();
        }
    }

    std::unique_ptr<Session> m_session; // written before the handle is published, then read-only
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Notification> m_queue;                // guarded by m_mutex
    WLAN_NOTIFICATION_CALLBACK m_callback = nullptr; // guarded by m_mutex
    PVOID m_context = nullptr;                       // guarded by m_mutex
    DWORD m_source = WLAN_NOTIFICATION_SOURCE_NONE;  // guarded by m_mutex
    bool m_closing = false;                          // guarded by m_mutex
    bool m_inCallback = false;                       // guarded by m_mutex
    HANDLE m_delivery = nullptr;                     // guarded by m_mutex; closed by Close
    DWORD m_deliveryId = 0;                          // guarded by m_mutex
};

std::mutex g_handlesMutex;
// Maps the ClientHandle's own address, which is handed out as the HANDLE, to the reference that
// keeps it alive. The delivery thread may hold another reference.
std::map<HANDLE, std::shared_ptr<ClientHandle>> g_handles; // guarded by g_handlesMutex

// Returns a shared copy, so the client outlives a concurrent WlanCloseHandle for as long as the
// current call uses it.
std::shared_ptr<ClientHandle> Find(HANDLE handle) {
    std::lock_guard lock(g_handlesMutex);
    const auto it = g_handles.find(handle);
    return it == g_handles.end() ? nullptr : it->second;
}

// Buffers the library hands out itself: what the service returned, not subject to injected failures.
PVOID Allocate(std::size_t size) {
    // calloc gives zeroed memory, and a size of 0 gets one byte, so a success never returns null,
    // which callers treat as out of memory. WlanFreeMemory releases these buffers with std::free.
    return std::calloc(1, size == 0 ? 1 : size);
}

// Sets the reason to success first, so it holds a defined value on every early return of
// WithSession.
void ClearReason(WLAN_HOSTED_NETWORK_REASON* reason) {
    if (reason != nullptr) {
        *reason = wlan_hosted_network_reason_success;
    }
}

// Any error becomes unspecified; the backend's error code is returned, but no finer reason is
// passed through.
void SetReason(WLAN_HOSTED_NETWORK_REASON* reason, DWORD error) {
    if (reason != nullptr) {
        *reason = error == ERROR_SUCCESS ? wlan_hosted_network_reason_success
                                         : wlan_hosted_network_reason_unspecified;
    }
}

// The order is: clear the reason, check reserved, look up the handle, run the call, then set the
// reason from the call's result. A bad reserved value therefore gives ERROR_INVALID_PARAMETER even
// when the handle is also invalid.
template <typename Call>
DWORD WithSession(HANDLE clientHandle, PVOID reserved, WLAN_HOSTED_NETWORK_REASON* reason, Call call) {
    ClearReason(reason);
    if (reserved != nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    const std::shared_ptr<ClientHandle> client = Find(clientHandle);
    if (client == nullptr) {
        return ERROR_INVALID_HANDLE;
    }
    const DWORD error = call(client->GetSession());
    SetReason(reason, error);
    return error;
}

} // namespace

DWORD WINAPI WlanOpenHandle(DWORD clientVersion, PVOID reserved, DWORD* negotiatedVersion,
                            HANDLE* clientHandle) {
    if (reserved != nullptr || negotiatedVersion == nullptr || clientHandle == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    // Only versions 1 and 2.0 are accepted, and the negotiated version echoes the one the caller
    // asked for.
    if (clientVersion != 1 && clientVersion != WLAN_API_VERSION_2_0) {
        return ERROR_NOT_SUPPORTED;
    }
    // The handle listens from the moment the session exists; it is published only once it holds the session.
    auto client = std::make_shared<ClientHandle>();
    std::unique_ptr<Session> session;
    // The backend gets the listener before any session exists, so notifications can reach the
    // queue early. OnServiceNotification drops them until Register sets a callback.
    const DWORD error = pondwick::wlansvc::CurrentBackend().Open(client.get(), session);
    if (error != ERROR_SUCCESS) {
        return error;
    }
    client->SetSession(std::move(session));
    // The handle value is the object's address, so it is unique among the handles in the map.
    const HANDLE handle = client.get();
    {
        std::lock_guard lock(g_handlesMutex);
        // The map takes over the local reference. Only after this can Find see the handle.
        g_handles.emplace(handle, std::move(client));
    }
    *negotiatedVersion = clientVersion;
    *clientHandle = handle;
    return ERROR_SUCCESS;
}

DWORD WINAPI WlanCloseHandle(HANDLE clientHandle, PVOID reserved) {
    if (reserved != nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    std::shared_ptr<ClientHandle> client;
    {
        // Removal happens under the global lock, so a second close of the same handle gets
        // ERROR_INVALID_HANDLE.
        std::lock_guard lock(g_handlesMutex);
        const auto it = g_handles.find(clientHandle);
        if (it == g_handles.end()) {
            return ERROR_INVALID_HANDLE;
        }
        client = std::move(it->second);
        g_handles.erase(it);
    }
    // Called outside g_handlesMutex because Close can block until a running callback returns, and
    // that callback may call back into this library.
    client->Close();
    return ERROR_SUCCESS;
}

DWORD WINAPI WlanRegisterNotification(HANDLE clientHandle, DWORD notificationSource, BOOL /*ignoreDuplicate*/,
                                      WLAN_NOTIFICATION_CALLBACK callback, PVOID context, PVOID reserved,
                                      DWORD* previousNotificationSource) {
    // Only NONE, which unregisters, or HNWK with a callback is accepted. NONE together with a
    // callback still unregisters.
    if (reserved != nullptr ||
        (notificationSource != WLAN_NOTIFICATION_SOURCE_NONE &&
         notificationSource != WLAN_NOTIFICATION_SOURCE_HNWK) ||
        (notificationSource != WLAN_NOTIFICATION_SOURCE_NONE && callback == nullptr)) {
        return ERROR_INVALID_PARAMETER;
    }
    std::shared_ptr<ClientHandle> client = Find(clientHandle);
    if (client == nullptr) {
        return ERROR_INVALID_HANDLE;
    }
    // The session registers first. If it refuses, the handle's local registration and the previous
    // source stay as they were.
    const DWORD error = client->GetSession().RegisterNotification(notificationSource);
    if (error != ERROR_SUCCESS) {
        return error;
    }
    if (previousNotificationSource != nullptr) {
        *previousNotificationSource = client->RegisteredSource();
    }
    // Passes the owning pointer so that the delivery thread can keep this handle alive.
    return client->Register(client, notificationSource, callback, context);
}

DWORD WINAPI WlanHostedNetworkInitSettings(HANDLE clientHandle, WLAN_HOSTED_NETWORK_REASON* failReason,
                                           PVOID reserved) {
    return WithSession(clientHandle, reserved, failReason, [](Session& s) { return s.InitSettings(); });
}

DWORD WINAPI WlanHostedNetworkQueryProperty(HANDLE clientHandle, WLAN_HOSTED_NETWORK_OPCODE opCode,
                                            DWORD* dataSize, PVOID* data, WLAN_OPCODE_VALUE_TYPE* valueType,
                                            PVOID reserved) {
    // Both data and dataSize are required; valueType may be null.
    if (dataSize == nullptr || data == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    // The property query has no reason out-parameter, so WithSession gets null.
    return WithSession(clientHandle, reserved, nullptr, [&](Session& s) -> DWORD {
        std::vector<BYTE> bytes;
        DWORD type = wlan_opcode_value_type_invalid;
        const DWORD error = s.QueryProperty(opCode, bytes, type);
        if (error != ERROR_SUCCESS) {
            return error;
        }
        PVOID buffer = nullptr;
        // An empty property gives a null *data and a size of 0, with no allocation. The
        // out-parameters are written only on success.
        if (!bytes.empty()) {
            buffer = Allocate(bytes.size());
            if (buffer == nullptr) {
                return ERROR_NOT_ENOUGH_MEMORY;
            }
            std::memcpy(buffer, bytes.data(), bytes.size());
        }
        *dataSize = static_cast<DWORD>(bytes.size());
        *data = buffer;
        if (valueType != nullptr) {
            *valueType = static_cast<WLAN_OPCODE_VALUE_TYPE>(type);
        }
        return ERROR_SUCCESS;
    });
}

DWORD WINAPI WlanHostedNetworkSetProperty(HANDLE clientHandle, WLAN_HOSTED_NETWORK_OPCODE opCode,
                                          DWORD dataSize, PVOID data, WLAN_HOSTED_NETWORK_REASON* failReason,
                                          PVOID reserved) {
    // A null data pointer is allowed only with a size of 0, and it sends an empty property.
    if (data == nullptr && dataSize != 0) {
        return ERROR_INVALID_PARAMETER;
    }
    return WithSession(clientHandle, reserved, failReason, [&](Session& s) -> DWORD {
        const BYTE* bytes = static_cast<const BYTE*>(data);
        return s.SetProperty(opCode, std::vector<BYTE>(bytes, bytes + dataSize));
    });
}

DWORD WINAPI WlanHostedNetworkQueryStatus(HANDLE clientHandle, WLAN_HOSTED_NETWORK_STATUS** status,
                                          PVOID reserved) {
    if (status == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    return WithSession(clientHandle, reserved, nullptr, [&](Session& s) -> DWORD {
        pondwick::wlansvc::ServiceStatus reply;
        const DWORD error = s.QueryStatus(reply);
        if (error != ERROR_SUCCESS) {
            return error;
        }
        // The record's PeerList already holds one entry, so n peers need n-1 more. For example, 3
        // peers need sizeof(WLAN_HOSTED_NETWORK_STATUS) plus 2 peer entries; 0 or 1 peers need no
        // extra space.
        const std::size_t extra = reply.peers.size() > 1 ? reply.peers.size() - 1 : 0;
        auto* record = static_cast<WLAN_HOSTED_NETWORK_STATUS*>(
            Allocate(sizeof(WLAN_HOSTED_NETWORK_STATUS) + extra * sizeof(WLAN_HOSTED_NETWORK_PEER_STATE)));
        if (record == nullptr) {
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        record->HostedNetworkState = static_cast<WLAN_HOSTED_NETWORK_STATE>(reply.state);
        record->IPDeviceID = reply.ipDeviceId;
        std::memcpy(record->wlanHostedNetworkBSSID, reply.bssid, 6);
        // No service of ours reports the radio's PHY type; the record says so rather than guess one.
        record->dot11PhyType = dot11_phy_type_unknown;
        record->ulChannelFrequency = reply.channelFrequency;
        // The caller frees the record with WlanFreeMemory.
        record->dwNumberOfPeers = static_cast<DWORD>(reply.peers.size());
        for (std::size_t i = 0; i < reply.peers.size(); ++i) {
            WLAN_HOSTED_NETWORK_PEER_STATE& peer = record->PeerList[i];
            std::memcpy(peer.PeerMacAddress, reply.peers[i].mac, 6);
            peer.PeerAuthState = static_cast<WLAN_HOSTED_NETWORK_PEER_AUTH_STATE>(reply.peers[i].authState);
        }
        *status = record;
        return ERROR_SUCCESS;
    });
}

DWORD WINAPI WlanHostedNetworkQuerySecondaryKey(HANDLE clientHandle, DWORD* keyLength, PUCHAR* keyData,
                                                BOOL* isPassPhrase, BOOL* persistent,
                                                WLAN_HOSTED_NETWORK_REASON* failReason, PVOID reserved) {
    if (keyLength == nullptr || keyData == nullptr || isPassPhrase == nullptr || persistent == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    return WithSession(clientHandle, reserved, failReason, [&](Session& s) -> DWORD {
        pondwick::wlansvc::SecondaryKey key;
        const DWORD error = s.QuerySecondaryKey(key);
        if (error != ERROR_SUCCESS) {
            return error;
        }
        PUCHAR buffer = nullptr;
        if (!key.data.empty()) {
            buffer = static_cast<PUCHAR>(Allocate(key.data.size()));
            if (buffer == nullptr) {
                return ERROR_NOT_ENOUGH_MEMORY;
            }
            std::memcpy(buffer, key.data.data(), key.data.size());
        }
        *keyLength = static_cast<DWORD>(key.data.size());
        *keyData = buffer;
        *isPassPhrase = key.passphrase ? TRUE : FALSE;
        *persistent = key.persistent ? TRUE : FALSE;
        return ERROR_SUCCESS;
    });
}

DWORD WINAPI WlanHostedNetworkSetSecondaryKey(HANDLE clientHandle, DWORD keyLength, PUCHAR keyData,
                                              BOOL isPassPhrase, BOOL persistent,
                                              WLAN_HOSTED_NETWORK_REASON* failReason, PVOID reserved) {
    // Checked before WithSession runs, so the reason is cleared here. An empty or missing key is
    // refused before the handle is even looked up.
    if (keyData == nullptr || keyLength == 0) {
        ClearReason(failReason);
        return ERROR_INVALID_PARAMETER;
    }
    return WithSession(clientHandle, reserved, failReason, [&](Session& s) -> DWORD {
        pondwick::wlansvc::SecondaryKey key;
        // The key bytes are copied, so the caller's buffer is not read after the call returns.
        key.data.assign(keyData, keyData + keyLength);
        key.passphrase = isPassPhrase != FALSE;
        key.persistent = persistent != FALSE;
        return s.SetSecondaryKey(key);
    });
}

DWORD WINAPI WlanHostedNetworkStartUsing(HANDLE clientHandle, WLAN_HOSTED_NETWORK_REASON* failReason,
                                         PVOID reserved) {
    return WithSession(clientHandle, reserved, failReason, [](Session& s) { return s.StartUsing(); });
}

DWORD WINAPI WlanHostedNetworkStopUsing(HANDLE clientHandle, WLAN_HOSTED_NETWORK_REASON* failReason,
                                        PVOID reserved) {
    return WithSession(clientHandle, reserved, failReason, [](Session& s) { return s.StopUsing(); });
}

DWORD WINAPI WlanHostedNetworkForceStop(HANDLE clientHandle, WLAN_HOSTED_NETWORK_REASON* failReason,
                                        PVOID reserved) {
    return WithSession(clientHandle, reserved, failReason, [](Session& s) { return s.ForceStop(); });
}

PVOID WINAPI WlanAllocateMemory(DWORD size) {
    // A fault the backend holds for this call name fails it through the thread's last error,
    // before any allocation. The library's own buffers from Allocate are not subject to such
    // faults.
    const DWORD fault = pondwick::wlansvc::CurrentBackend().TakeFault("WlanAllocateMemory");
    if (fault != ERROR_SUCCESS) {
        SetLastError(fault);
        return nullptr;
    }
    // A size of 0 still gets a one-byte buffer from Allocate, so null here means only that the
    // allocation failed.
    PVOID memory = Allocate(size);
    if (memory == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    return memory;
}

// Pairs with calloc in Allocate. free accepts null, so freeing a null buffer from an empty result
// does nothing.
void WINAPI WlanFreeMemory(PVOID memory) {
    std::free(memory);
}
