// Carrying the hosted-network calls straight to a service in the same process.
#include "sim/wlan/InProcessBackend.h"

#include "platform/win/errors.h"

namespace pondwick::sim {

namespace {

// Forwards each session call straight to the shared WlanService. Building the session registers a
// service listener that relays notifications to the caller's listener, and Close removes that
// registration.
class InProcessSession final : public wlansvc::Session {
public:
    // The listener is registered in the initializer so that `m_listener` holds its id for Close.
    // The caller's listener pointer is captured as is and called until then.
    InProcessSession(WlanService& service, wlansvc::NotificationListener* listener)
        : m_service(service),
          m_listener(service.AddListener([listener](const wlansvc::Notification& notification) {
              listener->OnServiceNotification(notification);
          })) {}
    // Closing in the destructor removes the listener even when the caller never called Close.
    ~InProcessSession() override { Close(); }

    DWORD RegisterNotification(DWORD source) override { return m_service.RegisterNotification(source); }
    DWORD InitSettings() override { return m_service.InitSettings(); }
    DWORD QueryProperty(DWORD opcode, std::vector<BYTE>& data, DWORD& valueType) override {
        return m_service.QueryProperty(opcode, data, valueType);
    }
    DWORD SetProperty(DWORD opcode, const std::vector<BYTE>& data) override {
        return m_service.SetProperty(opcode, data);
    }
    DWORD QueryStatus(wlansvc::ServiceStatus& status) override { return m_service.QueryStatus(status); }
    DWORD QuerySecondaryKey(wlansvc::SecondaryKey& key) override { return m_service.QuerySecondaryKey(key); }
    DWORD SetSecondaryKey(const wlansvc::SecondaryKey& key) override {
        return m_service.SetSecondaryKey(key);
    }
    DWORD StartUsing() override { return m_service.StartUsing(); }
    DWORD StopUsing() override { return m_service.StopUsing(); }
    DWORD ForceStop() override { return m_service.ForceStop(); }
    // The first call removes the listener; `m_open` makes any later call do nothing.
    void Close() override {
        if (m_open) {
            m_open = false;
            m_service.RemoveListener(m_listener);
        }
    }

private:
    WlanService& m_service;
    const WlanService::ListenerId m_listener;
    bool m_open = true; // used by the closing thread only
};

} // namespace

DWORD InProcessBackend::Open(wlansvc::NotificationListener* listener,
                             std::unique_ptr<wlansvc::Session>& session) {
    // A nonzero error from OpenClient is returned with `session` left untouched. A session is made
    // only when OpenClient succeeds.
    if (const DWORD error = m_service.OpenClient()) {
        return error;
    }
    session = std::make_unique<InProcessSession>(m_service, listener);
    return ERROR_SUCCESS;
}

} // namespace pondwick::sim
