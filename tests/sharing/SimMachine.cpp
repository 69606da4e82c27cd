/*
 * Builds and reads the simulated machines the sharing tests use. Every helper goes through a
 * SharingStore opened on sim::SimDirectory(), so it works in whichever simulated folder the
 * running test has set up; a failure throws std::runtime_error carrying the store's message, which
 * gtest reports. ArmFault and SharingSides read the whole machine back through ReadMachine, and
 * ArmFault then writes it again in full.
 */
#include "SimMachine.h"

#include "sim/common/SimPaths.h"
#include "sim/sharing/SharingStore.h"

#include <stdexcept>

namespace pondwick::test {

// Connection n gets n both in the first field and in the last byte: TestGuid(2) is
// {0C0FFEE2-1111-2222-3344-000000000002}, the string the command tests use for Connection 2.
GUID TestGuid(int n) {
    return GUID{0x0C0FFEE0u + static_cast<DWORD>(n),
                0x1111,
                0x2222,
                {0x33, 0x44, 0, 0, 0, 0, 0, static_cast<BYTE>(n)}};
}

// Names follow the number, so Conn(1) is named Connection 1 on Test Adapter 1, the names the tests
// look for.
sim::SimConnection Conn(int n, NETCON_MEDIATYPE media, NETCON_STATUS status, sharing::SharingSide side) {
    sim::SimConnection c;
    c.guid = TestGuid(n);
    c.name = "Connection " + std::to_string(n);
    c.deviceName = "Test Adapter " + std::to_string(n);
    c.media = media;
    c.status = status;
    c.sharing = side;
    return c;
}

void WriteMachine(const std::vector<sim::SimConnection>& connections,
                  const std::vector<sim::SimFault>& faults) {
    sim::SharingState state;
    state.connections = connections;
    state.faults = faults;
    std::string error;
    // Replace writes the whole state, so any connections, sharing or faults already in the folder
    // are gone.
    if (FAILED(sim::SharingStore(sim::SimDirectory()).Replace(state, &error))) {
        throw std::runtime_error(error);
    }
}

sim::SharingState ReadMachine() {
    sim::SharingState copy;
    std::string error;
    if (FAILED(sim::SharingStore(sim::SimDirectory())
                   .Transact(
                       [&](sim::SharingState& state) {
                           copy = state;
                           // Only copies the state inside the transaction; returning false marks
                           // it as a read that changes nothing.
                           return false;
                       },
                       &error))) {
        throw std::runtime_error(error);
    }
    return copy;
}

void ArmFault(const std::string& call, HRESULT code, bool once, std::optional<GUID> connection) {
    sim::SharingState state = ReadMachine();
    // Appended after any faults already armed; the read and the write are two separate store
    // calls, not one transaction.
    state.faults.push_back(sim::SimFault{call, connection, code, once});
    WriteMachine(state.connections, state.faults);
}

std::vector<sharing::SharingSide> SharingSides() {
    std::vector<sharing::SharingSide> sides;
    for (const sim::SimConnection& c : ReadMachine().connections) {
        sides.push_back(c.sharing);
    }
    return sides;
}

} // namespace pondwick::test
