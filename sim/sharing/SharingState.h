// The simulated machine's network connections, their sharing and the armed faults, and the text form they
// are kept in.
#pragma once

#include "platform/sharing/backend.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pondwick::sim {

struct SimConnection {
    GUID guid{};
    std::string name;       // UTF-8
    std::string deviceName; // UTF-8
    NETCON_MEDIATYPE media = NCM_LAN;
    NETCON_STATUS status = NCS_CONNECTED;
    DWORD characteristics = 0;
    sharing::SharingSide sharing = sharing::SharingSide::Off;
};

// A fault makes a call give `code`. `call` is a call name of the sharing facility, or one of the two
// pseudo-calls below. A fault armed once goes away with the first call it hits.
struct SimFault {
    std::string call;
    std::optional<GUID> connection; // only calls about this connection, when set
    HRESULT code = 0;
    bool once = false;
};

// get_SharingInstalled succeeds but says that sharing is not installed.
inline constexpr std::string_view kNotInstalledFault = "not-installed";
// A pass over the connections after a Reset yields `code` more (positive) or fewer (negative) connections.
inline constexpr std::string_view kSecondPassFault = "second-pass";

struct SharingState {
    std::vector<SimConnection> connections; // in enumeration order
    std::vector<SimFault> faults;           // the first that matches a call wins
};

// A fresh machine: a connected Ethernet connection, one with its cable out, one disconnected, a tunnel, a
// PPPoE connection, and the hosted network's virtual adapter under kHostedAdapterGuid.
SharingState FreshMachine();

std::string SerializeState(const SharingState& state);
// Returns false and sets *error (with the line number) when the text is not a state this version wrote.
bool ParseState(std::string_view text, SharingState* state, std::string* error);

// The names used in the text form and by the control command.
std::string_view MediaName(NETCON_MEDIATYPE media);
bool MediaFromName(std::string_view name, NETCON_MEDIATYPE* media);
std::string_view StatusName(NETCON_STATUS status);
bool StatusFromName(std::string_view name, NETCON_STATUS* status);
std::string_view SideName(sharing::SharingSide side);
bool SideFromName(std::string_view name, sharing::SharingSide* side);

// Finds a connection by GUID text or by name (GUID first); null when none matches.
SimConnection* FindConnection(SharingState& state, std::string_view nameOrGuid);

} // namespace pondwick::sim
