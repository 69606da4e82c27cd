// A simulated tethering manager for tests: our own objects with the system's interfaces and slot order,
// handed out by an activation source in place of the system's run time, so that the backend's whole calling
// code runs where the system has no Mobile Hotspot (under Wine). What the manager answers is set through its
// plain fields; what the backend did is counted there.
#pragma once

#include "platform/tethering/windows/abi.h"
#include "platform/tethering/windows/runtime.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace pondwick::tethering::testing {

// How the simulated asynchronous operations end.
enum class Ending {
    AtOnce,    // completed before the first look
    Late,      // still started for a few looks, then completed
    Never,     // started for ever, and deaf to Cancel
    WithError, // ends in error with `failure`
};

struct SimClient {
    std::wstring mac;
    std::vector<std::wstring> hostNames;
};

// Everything the simulated system holds. Guarded by `mutex`, which the objects take for each call.
struct SimTetheringState {
    std::mutex mutex;
    // Set up by the test.
    bool classesRegistered = true;
    bool internetProfile = true;
    bool timeoutCallsPresent = true;
    Ending ending = Ending::AtOnce;
    HRESULT failure = E_FAIL;
    abi::TetheringOperationStatus startStatus = abi::TetheringOperationStatus::Success;
    abi::TetheringOperationStatus stopStatus = abi::TetheringOperationStatus::Success;
    std::wstring additionalMessage;
    UINT32 maxClientCount = 8;
    std::vector<SimClient> clients;
    // The system's own.
    abi::TetheringOperationalState state = abi::TetheringOperationalState::Off;
    std::wstring ssid = L"SYSTEM-1234";
    std::wstring passphrase = L"system-passphrase";
    bool noConnectionsTimeout = true;
    // Counted.
    int configureCalls = 0;
    int startCalls = 0;
    int stopCalls = 0;
    int closedBeforeEnd = 0;         // IAsyncInfo::Close on an operation still started: a broken contract
    std::atomic<int> liveObjects{0}; // not under the mutex: objects are made while it is held
};

class SimActivation final : public ActivationSource {
public:
    explicit SimActivation(SimTetheringState& state) : m_state(state) {}
    HRESULT GetFactory(const wchar_t* className, REFIID iid, void** factory) override;
    HRESULT Activate(const wchar_t* className, IInspectable** instance) override;

private:
    SimTetheringState& m_state;
};

} // namespace pondwick::tethering::testing
