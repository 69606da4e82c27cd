/*
 * Keeps one hosted network's lasting settings in memory, starting from Fresh and taking the file's
 * content when it loads. Each change copies what it changes, calls Save and restores the copy when
 * the write fails. A failed change therefore leaves memory as it was, matching the file.
 * QueryProperty and SetProperty convert between these settings and the raw bytes of the platform's
 * hosted-network records. A key set as not persistent is kept in memory only, because Save leaves
 * it out of the file.
 */
#include "service/WlanSettings.h"

#include "platform/win/errors.h"
#include "platform/wlansvc/wlanapi.h"
#include "service/Text.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace pondwick::service {

namespace {

// Only bytes 0x20 to 0x7E count; an empty name counts as printable.
bool IsPrintable(const std::vector<BYTE>& bytes) {
    for (const BYTE b : bytes) {
        if (b < 0x20 || b > 0x7E) {
            return false;
        }
    }
    return true;
}

template <typename Record>
std::vector<BYTE> Bytes(const Record& record) {
    const auto* p = reinterpret_cast<const BYTE*>(&record);
    return std::vector<BYTE>(p, p + sizeof record);
}

} // namespace

// With no state file, or one that does not load, the fresh settings stay.
WlanSettings::WlanSettings(std::string stateFile) : m_stateFile(std::move(stateFile)), m_settings(Fresh()) {
    if (!m_stateFile.empty()) {
        if (auto loaded = LoadSettings(m_stateFile)) {
            m_settings = *loaded;
        }
    }
}

PersistentSettings WlanSettings::Fresh() {
    PersistentSettings settings;
    settings.maxPeers = kDefaultMaxPeers;
    settings.enabled = true;
    settings.adapterGuid = kHostedAdapterGuid;
    return settings;
}

// A service that already has a name is left alone and nothing is written.
DWORD WlanSettings::Init() {
    if (!m_settings.name.empty()) {
        return ERROR_SUCCESS;
    }
    m_settings.name.assign(kInitialName.begin(), kInitialName.end());
    // Save returns 0 on success, so any nonzero code means the write failed and the name is taken
    // back.
    if (const DWORD error = Save()) {
        m_settings.name.clear();
        return error;
    }
    return ERROR_SUCCESS;
}

DWORD WlanSettings::QueryProperty(DWORD opcode, std::vector<BYTE>& data, DWORD& valueType) const {
    // Every property reports set-by-user except the security settings, which switch to query-only
    // below.
    valueType = wlan_opcode_value_type_set_by_user;
    switch (opcode) {
    case wlan_hosted_network_opcode_enable: {
        const BOOL enabled = m_settings.enabled ? TRUE : FALSE;
        data = Bytes(enabled);
        return ERROR_SUCCESS;
    }
    case wlan_hosted_network_opcode_connection_settings: {
        WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS settings{};
        // The length stays within the record's 32-byte array, since both LoadSettings and
        // SetProperty cap the name at 32 bytes.
        settings.hostedNetworkSSID.uSSIDLength = static_cast<ULONG>(m_settings.name.size());
        // A fresh service has no name yet, and an empty string may hand out a null pointer.
        std::copy(m_settings.name.begin(), m_settings.name.end(), settings.hostedNetworkSSID.ucSSID);
        settings.dwMaxNumberOfPeers = m_settings.maxPeers;
        data = Bytes(settings);
        return ERROR_SUCCESS;
    }
    case wlan_hosted_network_opcode_security_settings: {
        // Fixed at WPA2-personal with CCMP; nothing stored decides it.
        const WLAN_HOSTED_NETWORK_SECURITY_SETTINGS security{DOT11_AUTH_ALGO_RSNA_PSK,
                                                             DOT11_CIPHER_ALGO_CCMP};
        data = Bytes(security);
        valueType = wlan_opcode_value_type_query_only;
        return ERROR_SUCCESS;
    }
    // A known opcode without support gives ERROR_NOT_SUPPORTED; an unknown one gives
    // ERROR_INVALID_PARAMETER.
    case wlan_hosted_network_opcode_station_profile:
        return ERROR_NOT_SUPPORTED;
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

DWORD WlanSettings::SetProperty(DWORD opcode, const std::vector<BYTE>& data) {
    switch (opcode) {
    case wlan_hosted_network_opcode_connection_settings: {
        WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS settings;
        // The bytes must be exactly one record, so a short or padded buffer is refused before any
        // copy.
        if (data.size() != sizeof settings) {
            return ERROR_INVALID_PARAMETER;
        }
        std::memcpy(&settings, data.data(), sizeof settings);
        const ULONG length = settings.hostedNetworkSSID.uSSIDLength;
        // For example, an SSID length of 0 or 33 is refused, and so is a peer limit outside
        // kMinPeers to kMaxPeers.
        if (length < 1 || length > 32 || settings.dwMaxNumberOfPeers < kMinPeers ||
            settings.dwMaxNumberOfPeers > kMaxPeers) {
            return ERROR_INVALID_PARAMETER;
        }
        // The whole settings are copied, so name and peer limit come back together if the write
        // fails.
        const PersistentSettings kept = m_settings;
        m_settings.name.assign(settings.hostedNetworkSSID.ucSSID, settings.hostedNetworkSSID.ucSSID + length);
        m_settings.maxPeers = settings.dwMaxNumberOfPeers;
        if (const DWORD error = Save()) {
            m_settings = kept;
            return error;
        }
        return ERROR_SUCCESS;
    }
    case wlan_hosted_network_opcode_enable: {
        BOOL enabled;
        if (data.size() != sizeof enabled) {
            return ERROR_INVALID_PARAMETER;
        }
        std::memcpy(&enabled, data.data(), sizeof enabled);
        // Any nonzero BOOL counts as enabled.
        return SetEnabled(enabled != FALSE);
    }
    // Security settings can be queried but not set.
    case wlan_hosted_network_opcode_security_settings:
    case wlan_hosted_network_opcode_station_profile:
        return ERROR_NOT_SUPPORTED;
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

void WlanSettings::QueryKey(wlansvc::SecondaryKey& key) const {
    key.data = m_settings.key;
    // With no key, both flags read false whatever was stored with them.
    key.passphrase = !m_settings.key.empty() && m_settings.keyIsPassphrase;
    key.persistent = !m_settings.key.empty() && m_keyPersistent;
}

DWORD WlanSettings::SetKey(const wlansvc::SecondaryKey& key) {
    if (key.passphrase) {
        const std::size_t length = key.data.size();
        // The passphrase includes its terminating zero, so it must have 8 to 63 characters.
        // "password" plus the zero is 9 bytes and passes; "pass" is 5 bytes and fails. A zero
        // before the last byte is refused. A binary key must be exactly 32 bytes.
        if (length < 9 || length > 64 || key.data.back() != 0 ||
            std::memchr(key.data.data(), 0, length - 1) != nullptr) {
            return ERROR_INVALID_PARAMETER;
        }
    } else if (key.data.size() != 32) {
        return ERROR_INVALID_PARAMETER;
    }
    // The key and its persistence are saved apart, so both are undone on a failed write.
    const PersistentSettings kept = m_settings;
    const bool keptPersistent = m_keyPersistent;
    m_settings.key = key.data;
    m_settings.keyIsPassphrase = key.passphrase;
    m_keyPersistent = key.persistent;
    if (const DWORD error = Save()) {
        m_settings = kept;
        m_keyPersistent = keptPersistent;
        return error;
    }
    return ERROR_SUCCESS;
}

DWORD WlanSettings::SetEnabled(bool enabled) {
    const bool kept = m_settings.enabled;
    m_settings.enabled = enabled;
    if (const DWORD error = Save()) {
        m_settings.enabled = kept;
        return error;
    }
    return ERROR_SUCCESS;
}

DWORD WlanSettings::Reset() {
    m_settings = Fresh();
    // Fresh settings have no key, so the flag only matters for the next key that is set.
    m_keyPersistent = true;
    return Save();
}

// The name is printed plainly only when it is printable, and as hex always. For the key, only its
// kind and persistence are printed, never its bytes.
std::string WlanSettings::Describe() const {
    std::ostringstream out;
    out << "enabled=" << (m_settings.enabled ? 1 : 0) << '\n';
    if (IsPrintable(m_settings.name)) {
        out << "name=" << std::string(m_settings.name.begin(), m_settings.name.end()) << '\n';
    }
    out << "name_hex=" << HexEncode(m_settings.name) << '\n'
        << "max_peers=" << m_settings.maxPeers << '\n'
        << "key="
        << (m_settings.key.empty()       ? "none"
            : m_settings.keyIsPassphrase ? "passphrase"
                                         : "binary");
    if (!m_settings.key.empty()) {
        out << (m_keyPersistent ? " persistent" : " temporary");
    }
    out << '\n';
    return out.str();
}

// Without a state file, every change succeeds and stays in memory only.
DWORD WlanSettings::Save() {
    if (m_stateFile.empty()) {
        return ERROR_SUCCESS;
    }
    PersistentSettings stored = m_settings;
    // Only the written copy loses a temporary key; the key in memory stays usable.
    if (!m_keyPersistent) {
        stored.key.clear();
    }
    return SaveSettings(m_stateFile, stored) ? ERROR_SUCCESS : kErrorWriteFault;
}

} // namespace pondwick::service
