// Small simulated machines for the sharing tests: helpers to lay out connections, sharing and faults in the
// test's private simulated-environment folder (TempSimDirectory).
#pragma once

#include "sim/sharing/SharingState.h"
#include "support/TestEnvironment.h"

#include <optional>
#include <string>
#include <vector>

namespace pondwick::test {

// A GUID that tells test connections apart by number.
GUID TestGuid(int n);
sim::SimConnection Conn(int n, NETCON_MEDIATYPE media = NCM_LAN, NETCON_STATUS status = NCS_CONNECTED,
                        sharing::SharingSide side = sharing::SharingSide::Off);

// Replaces the machine in the current simulated folder.
void WriteMachine(const std::vector<sim::SimConnection>& connections,
                  const std::vector<sim::SimFault>& faults = {});
sim::SharingState ReadMachine();
void ArmFault(const std::string& call, HRESULT code, bool once = true, std::optional<GUID> connection = {});
// Every connection's sharing, in machine order.
std::vector<sharing::SharingSide> SharingSides();

} // namespace pondwick::test
