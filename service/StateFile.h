// The part of a wireless service that survives a restart, and the file it lives in.
#pragma once

#include "platform/win/guid.h"
#include "platform/win/types.h"

#include <optional>
#include <string>
#include <vector>

namespace pondwick::service {

// The IP device GUID of the hosted network's virtual adapter in fresh settings. The simulated machine reports
// it, and its sharing service lists the adapter under it.
inline constexpr GUID kHostedAdapterGuid{
    0x7A3B9C21, 0x5E4D, 0x4F60, {0x9A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x60, 0x71}};

struct PersistentSettings {
    std::vector<BYTE> name; // 0 to 32 bytes
    DWORD maxPeers = 100;
    bool enabled = true;
    GUID adapterGuid{};
    std::vector<BYTE> key; // as set: a passphrase keeps its terminating zero; empty when there is none
    bool keyIsPassphrase = false;
};

// Reads the file. nullopt when it is missing or unreadable or does not parse; the caller starts fresh.
std::optional<PersistentSettings> LoadSettings(const std::string& path);
// Replaces the file as a whole (a new file of mode 0600 renamed over the old), so that a crash leaves either
// the old settings or the new ones. Returns false when it could not.
bool SaveSettings(const std::string& path, const PersistentSettings& settings);

} // namespace pondwick::service
