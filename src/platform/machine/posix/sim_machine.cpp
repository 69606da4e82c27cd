// The simulated machine: its wireless service is pondwick-simd, started when none runs; its sharing is the
// simulated state file; its facts are what the simulation is told. The one place the platform layer reaches
// into the simulated environment.
#include "platform/machine/service_machine.h"
#include "platform/win/errors.h"
#include "sim/common/SimMachine.h"
#include "sim/sharing/SimSharingBackend.h"
#include "sim/wlan/SimClient.h"

namespace pondwick::machine {

namespace {

class SimulatedEndpoint final : public wlansvc::protocol::ServiceEndpoint {
public:
    // Looked up on every use, so that tests can point PONDWICK_SIM_DIR elsewhere.
    std::string SocketPath() const override { return sim::ServiceSocketPath(); }
    DWORD EnsureRunning() override {
        std::string why;
        return sim::EnsureServiceRunning(why) ? ERROR_SUCCESS : ERROR_SERVICE_NOT_ACTIVE;
    }
};

class SimulatedMachine final : public ServiceMachine {
public:
    SimulatedMachine() : ServiceMachine(std::make_shared<SimulatedEndpoint>()) {}

    std::unique_ptr<sharing::SharingBackend> CreateSharingBackend() override {
        return sim::CreateSimSharingBackend();
    }
    OsVersion Version() override {
        const sim::MachineSettings settings = sim::LoadMachineSettings();
        return {static_cast<DWORD>(settings.majorVersion), static_cast<DWORD>(settings.minorVersion)};
    }
    bool IsAdministrator() override { return sim::LoadMachineSettings().administrator; }
};

} // namespace

std::unique_ptr<Machine> CreateSimulatedMachine() {
    return std::make_unique<SimulatedMachine>();
}

} // namespace pondwick::machine
