// The hosted network's settings as a wireless service keeps them: name, client limit, key and enable flag,
// kept in the service's state file across restarts. The simulated service and the real one both keep theirs
// here, so that both accept and refuse the same values and store them the same way.
#pragma once

#include "platform/wlansvc/backend.h"
#include "service/StateFile.h"

#include <string>
#include <string_view>
#include <vector>

namespace pondwick::service {

// Win32 codes the services report beyond those the platform layer names.
inline constexpr DWORD kErrorWriteFault = 29;

// The range of client limits the service accepts. A limit of 0 is refused.
inline constexpr DWORD kMinPeers = 1;
inline constexpr DWORD kMaxPeers = 100;
inline constexpr DWORD kDefaultMaxPeers = 100;
// The name a fresh service gets from InitSettings when it has none.
inline constexpr std::string_view kInitialName = "PondwickHotspot";

// Not locked: its owner guards it. Every change that cannot be saved is undone and reported as
// kErrorWriteFault.
class WlanSettings {
public:
    // An empty path keeps nothing across instances. A missing or unreadable file means fresh settings.
    explicit WlanSettings(std::string stateFile = {});

    // Gives a service that was never configured its initial name.
    DWORD Init();
    // The hosted-network properties: the enable flag, the connection settings (name and limit) and the
    // security settings; the station profile is not supported.
    DWORD QueryProperty(DWORD opcode, std::vector<BYTE>& data, DWORD& valueType) const;
    DWORD SetProperty(DWORD opcode, const std::vector<BYTE>& data);
    void QueryKey(wlansvc::SecondaryKey& key) const;
    // A passphrase is 8 to 63 bytes and its terminating zero; a binary key is 32 bytes. A key that is not
    // persistent is never written to the file.
    DWORD SetKey(const wlansvc::SecondaryKey& key);
    DWORD SetEnabled(bool enabled);
    // Back to fresh settings and no key, saved.
    DWORD Reset();

    bool Enabled() const { return m_settings.enabled; }
    DWORD MaxPeers() const { return m_settings.maxPeers; }
    GUID Adapter() const { return m_settings.adapterGuid; }

    // "enabled=", "name=" (when printable), "name_hex=", "max_peers=" and "key=" lines; the key itself never
    // appears.
    std::string Describe() const;

private:
    static PersistentSettings Fresh();
    DWORD Save();

    const std::string m_stateFile;
    PersistentSettings m_settings;
    bool m_keyPersistent = true;
};

} // namespace pondwick::service
