// Sharing a public interface with the private one: per-interface forwarding, the service's nftables
// table and dnsmasq on the private side. Everything it changes is recorded in the runtime folder before
// it is changed, so that switching off, and a start after a crash, undo exactly that and nothing else.
#pragma once

#include "hostd/Config.h"
#include "service/BlockList.h"

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace pondwick::hostd {

class Sharing {
public:
    explicit Sharing(const Config& config);
    ~Sharing();
    Sharing(const Sharing&) = delete;
    Sharing& operator=(const Sharing&) = delete;

    // The replies to SHARING_INSTALLED, CONNECTIONS, CONNECTION <GUID> and SHARE <GUID> <side>.
    std::string Installed() const;
    std::string Connections() const;
    std::string Connection(const std::string& guid) const;
    std::string Share(const std::string& guid, const std::string& side);

    // Notices a dnsmasq that ended by itself and starts it again, a few times with a short pause between
    // tries. True when it cannot be kept running: sharing is then switched off, everything removed.
    bool Poll();
    // The kernel's news of an interface. True when a shared interface is gone: sharing is then switched
    // off, everything removed.
    bool OnLinkChange(const std::string& name, bool present);
    // The devices the table keeps out from its creation on (not owned; it must outlive this).
    void UseBlockList(const service::BlockList* blocked) { m_blocked = blocked; }
    // Keeps a device out of the running share, or lets it in again. True when no share runs (the next one
    // starts with the list) or nft made the change.
    bool SetBlocked(const service::MacAddress& mac, bool blocked);
    // nft's JSON listing of the service's table while it shares; nullopt otherwise or when nft fails.
    std::optional<std::string> ListTable() const;
    bool Applied() const { return m_applied; }

    // Undoes what the runtime folder records (a switched-off share, or a crashed service's leftovers).
    // `leftovers` makes each removal a line in the log.
    void RemoveRecorded(bool leftovers);

private:
    std::string SideOf(const std::string& name) const;
    // "OK" or a "FAIL ..." reply; on failure nothing stays changed.
    std::string Apply();
    // Runs dnsmasq on the private side and waits (bounded) until it serves. False when it does not.
    bool StartDnsmasq(const std::string& dnsmasq);
    // Switches sharing off on both sides after a fault, removing everything.
    void SwitchOff();

    const Config& m_config;
    std::string m_public; // interface names; empty when that side is not shared
    std::string m_private;
    // Shared interfaces that disappeared, newest last (a few at most): a window still holds them in its list
    // until it reads the list again, and asks each whether it shares before it switches sharing off.
    std::vector<std::string> m_gone;
    bool m_applied = false;
    pid_t m_dnsmasq = -1;
    std::vector<std::string> m_dnsmasqArgs; // how it runs for the present share, for a restart
    // The restarts of dnsmasq lately (reset once it has served a while), and when the next one is due.
    int m_restarts = 0;
    std::chrono::steady_clock::time_point m_lastRestart;
    std::optional<std::chrono::steady_clock::time_point> m_restartAt;
    const service::BlockList* m_blocked = nullptr;
};

// Whether the nftables table of our name is there and carries our mark.
bool ServiceTableLoaded(const Config& config);

// The interface a GUID names, or empty.
std::string InterfaceForGuid(const std::string& guid);

} // namespace pondwick::hostd
