// The hosted network on a real interface: the settings the program sets (kept by the settings store every
// wireless service of ours shares), hostapd started and watched, its stations as peers, and the notifications
// the program expects for every change. Runs on the service's one thread.
#pragma once

#include "hostd/Config.h"
#include "hostd/HostapdControl.h"
#include "hostd/StationTable.h"
#include "platform/wlansvc/backend.h"
#include "service/RequestHandler.h"
#include "service/WlanSettings.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace pondwick::hostd {

class HostedNetwork final : private service::WlanApi {
public:
    using Notify = std::function<void(const wlansvc::Notification&)>;

    HostedNetwork(const Config& config, Notify notify);
    ~HostedNetwork() override;
    HostedNetwork(const HostedNetwork&) = delete;
    HostedNetwork& operator=(const HostedNetwork&) = delete;

    const std::string& Interface() const { return m_interface; }
    GUID AdapterGuid() const;
    // The stations associated now, in the order they joined.
    const std::vector<StationAddress>& Peers() const { return m_peers.Stations(); }

    // The reply to a request of the hosted-network API, STATUS or ENABLE; nullopt for any other request.
    std::optional<std::string> Handle(const std::vector<std::string>& words);

    // hostapd's event socket while the network runs, else -1.
    int EventFd() const { return m_events.Fd(); }
    void OnEvents();
    // Notices a hostapd that ended by itself, and keeps its events coming and its stations true.
    void Poll();
    // The kernel added or removed an interface, or renamed one.
    void OnLinkChange(const std::string& name, bool present);
    // The connection the hotspot shares is gone for good (`reason` says why): the network ends, as it does
    // when its own interface goes, and is available to start again at once.
    void OnSharingLost(DWORD reason);
    // The radio was blocked or unblocked by its rfkill switch (a radio's driver only).
    void OnRadioBlocked(bool blocked);

    // Ends a joined station's association now (hostapd's DEAUTHENTICATE); its leave is reported as any
    // other. ERROR_NOT_FOUND when it is not a peer, ERROR_GEN_FAILURE when hostapd refuses.
    DWORD Deauthenticate(const StationAddress& address);
    // Puts a station on hostapd's deny list, which also ends its association, or takes it off. hostapd reads
    // the list's file at each start: a network that does not run has nothing to change. False when hostapd
    // refuses.
    bool SetDenied(const StationAddress& address, bool denied);
    // Which stations are blocked: one that hostapd lets in regardless (a driver that checks no list, as a
    // wire's) is sent off as it joins, or as its list is read again, and never becomes a peer.
    void SetBlockedCheck(std::function<bool(const StationAddress&)> blocked) {
        m_blocked = std::move(blocked);
    }

    // Ends hostapd at shutdown without reporting to anyone.
    void Shutdown();

private:
    // The API's calls on the real interface; the requests come in through Handle.
    DWORD OpenClient() override;
    DWORD RegisterNotification(DWORD source) override;
    DWORD InitSettings() override;
    DWORD QueryProperty(DWORD opcode, std::vector<BYTE>& data, DWORD& valueType) override;
    DWORD SetProperty(DWORD opcode, const std::vector<BYTE>& data) override;
    DWORD QueryStatus(wlansvc::ServiceStatus& status) override;
    DWORD QuerySecondaryKey(wlansvc::SecondaryKey& key) override;
    DWORD SetSecondaryKey(const wlansvc::SecondaryKey& key) override;
    DWORD StartUsing() override;
    DWORD StopUsing() override;
    DWORD ForceStop() override;
    // Nothing can be made to fail here: the real service's faults are the machine's own.
    DWORD TakeFault(std::string_view call) override;
    DWORD SetEnabled(bool enabled) override;

    DWORD State() const;
    DWORD Start();
    DWORD Stop();
    // Ends hostapd and gives the interface back; no notification.
    void EndHostapd();
    // Reports the move from `oldState` to the present one, if any.
    void Settle(DWORD oldState, DWORD reason);
    void SendState(DWORD oldState, DWORD newState, DWORD reason);
    void SendPeer(const StationAddress& address, bool joined);
    void SendPeerChange(const StationAddress& address, bool joined);
    // Makes the peers hostapd's own authorized stations; false when hostapd does not tell them.
    bool Resync();
    // Asks again for hostapd's events, which it stops sending without a word to a monitor whose queue stayed
    // full or whose address is gone; the stations are then asked for, since what was missed is lost.
    void RenewEvents();
    // A new connection to hostapd in place of `connection`.
    bool Reconnect(HostapdControl& connection);
    // hostapd ended the network, by its own event or its end.
    void EndedByHostapd();
    std::string Describe();

    const Config& m_config;
    Notify m_notify;
    service::WlanSettings m_settings;
    std::string m_interface;
    std::string m_hostapd; // its path; empty when not installed
    std::string m_nmcli;
    bool m_available = false;
    bool m_radioBlocked = false;
    bool m_active = false;
    unsigned m_channel = 0; // the one hostapd was started on
    bool m_nmReleased = false;
    pid_t m_pid = -1;
    HostapdControl m_control;
    HostapdControl m_events;
    StationTable m_peers;
    std::chrono::steady_clock::time_point m_nextRenewal;
    std::function<bool(const StationAddress&)> m_blocked;
};

} // namespace pondwick::hostd
