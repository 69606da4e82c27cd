// The simulated wireless service: the shared settings store under a simulated radio, its state and peers,
// the clients' addresses and names, failure injection, and the notifications it sends. A library, so that
// tests can host it in their own process and the service process can serve it on its socket.
#pragma once

#include "platform/wlansvc/backend.h"
#include "platform/wlansvc/protocol/Diagnosis.h"
#include "service/BlockList.h"
#include "service/DeviceRequests.h"
#include "service/RequestHandler.h"
#include "service/WlanSettings.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pondwick::sim {

// Win32 codes the service reports beyond those the platform layer names.
inline constexpr DWORD kErrorAlreadyExists = 183;

enum class FaultMode { Once, Always };

struct ArpEntry {
    std::string ip;
    BYTE mac[6];
    std::string type;
};

class WlanService final : public service::WlanApi, public service::DeviceApi {
public:
    using ListenerId = std::uint64_t;
    // Called with the service's lock held, in the order the notifications happen; it must only queue.
    using Listener = std::function<void(const wlansvc::Notification&)>;

    // An empty path keeps nothing across instances. A missing or unreadable file means a fresh service. The
    // blocked devices are kept beside it (service::BlockFilePath).
    explicit WlanService(std::string stateFile = {});
    WlanService(const WlanService&) = delete;
    WlanService& operator=(const WlanService&) = delete;

    ListenerId AddListener(Listener listener);
    // Once it has returned, the listener is never called again.
    void RemoveListener(ListenerId id);

    // The calls of the hosted-network API. Each returns a Win32 code; each can be made to fail by its API
    // name (WlanOpenHandle, WlanRegisterNotification, WlanHostedNetworkInitSettings, ...).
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
    // The failure injected into `call`, consuming it when it was for once; 0 when there is none.
    DWORD TakeFault(std::string_view call) override;

    // What the service does about single devices. Each but QueryBlocked can be made to fail by its name
    // (QueryUsage, Kick, Block, Unblock). The counters are those of the present network: they start with a
    // client's first traffic and end with the network; a client that left stays counted until then.
    DWORD QueryUsage(std::vector<wlansvc::DeviceCounters>& usage) override;
    // ERROR_NOT_FOUND when the client is not connected; the client leaves as by LEAVE.
    DWORD Kick(const wlansvc::MacAddress& mac) override;
    // The client leaves if connected, and cannot join until unblocked (ERROR_ACCESS_DENIED). The list is in
    // its file before this returns (29 when it cannot be written, and nothing changes).
    DWORD Block(const wlansvc::MacAddress& mac) override;
    DWORD Unblock(const wlansvc::MacAddress& mac) override;
    DWORD QueryBlocked(std::vector<wlansvc::MacAddress>& blocked) override;

    // Control of the simulated world.
    // A client joins the active network: refused when the network is not active (ERROR_INVALID_STATE), when
    // it is full (ERROR_BUSY), when the address is already connected (183), or blocked (ERROR_ACCESS_DENIED).
    DWORD Join(const BYTE mac[6], const std::string& ip, const std::string& hostName);
    // ERROR_NOT_FOUND when no such client is connected.
    DWORD Leave(const BYTE mac[6]);
    // A connected client moved `received` bytes down and `sent` up; ERROR_NOT_FOUND when it is not
    // connected.
    DWORD AddTraffic(const BYTE mac[6], std::uint64_t received, std::uint64_t sent);
    void SetRadio(bool on);
    // Allow or disallow the hosted network; disallowing an active network ends it.
    DWORD SetEnabled(bool enabled) override;
    // Arms (or re-arms) a failure of `call`. Refused with ERROR_NOT_ENOUGH_QUOTA when kMaxFaults other calls
    // are armed already: whoever invents names cannot make the service grow without bound.
    DWORD SetFault(const std::string& call, DWORD code, FaultMode mode);
    static constexpr std::size_t kMaxFaults = 64;
    // An empty name clears every injected failure.
    void ClearFault(std::string_view call);
    void SendRaw(DWORD source, DWORD code, const std::vector<BYTE>& data);
    // Back to a fresh service: fresh settings and no key, radio on, no clients, no counters, no failures,
    // nobody blocked.
    DWORD Reset();

    // The hosted network's ARP table: each connected client that has an IP address. After a flush a client
    // still connected comes back once the reappear delay has passed.
    std::vector<ArpEntry> ArpTable();
    void FlushArp();
    void SetArpDelay(std::chrono::milliseconds delay);
    std::optional<std::string> ResolveName(std::string_view ip);

    // Whether the hosted network runs now.
    bool IsActive();

    // Everything the service holds, as "field=value" lines; the key itself never appears.
    std::string Describe();
    // The reply to DIAGNOSE: what the simulated world would stop a hotspot for (its radio, the enable flag,
    // the failures armed), each with the pondwick-sim command that clears it.
    std::vector<wlansvc::protocol::DiagnosisCheck> Diagnose();

private:
    struct Peer {
        BYTE mac[6];
        std::string ip;
        std::string hostName;
        std::chrono::steady_clock::time_point joined;
    };
    struct Fault {
        DWORD code;
        FaultMode mode;
    };

    DWORD TakeFaultLocked(std::string_view call);
    // Removes a connected client and reports its leave; false when it is not connected.
    bool LeaveLocked(const BYTE mac[6]);
    // Ends an active network for either kind of stop; `call` names the fault that may stand in its way.
    DWORD Stop(std::string_view call);
    DWORD StateLocked() const;
    void BroadcastLocked(const wlansvc::Notification& notification);
    // Moves from the state before a change to the one after it, ending the network if it can no longer run.
    void SettleLocked(DWORD oldState, DWORD reason);

    std::mutex m_mutex;
    service::WlanSettings m_settings;                   // guarded by m_mutex
    bool m_radioOn = true;                              // guarded by m_mutex
    bool m_active = false;                              // guarded by m_mutex
    std::vector<Peer> m_peers;                          // guarded by m_mutex; in the order of joining
    std::map<std::string, Fault, std::less<>> m_faults; // guarded by m_mutex
    std::vector<wlansvc::DeviceCounters> m_usage;       // guarded by m_mutex; in the order first counted
    service::BlockList m_blocked;                       // guarded by m_mutex
    std::map<ListenerId, Listener> m_listeners;         // guarded by m_mutex
    ListenerId m_nextListener = 1;                      // guarded by m_mutex
    std::optional<std::chrono::steady_clock::time_point> m_arpFlushed; // guarded by m_mutex
    // A kernel relearns a flushed entry from the client's next packet; a client that talks now and then
    // answers within tens of milliseconds.
    std::chrono::milliseconds m_arpDelay{30}; // guarded by m_mutex
};

} // namespace pondwick::sim
