// The machine the program runs on: its wireless service, sharing service, host names and facts, chosen once
// at start-up. Nothing outside this folder knows which machine it is. Only portable declarations live here.
#pragma once

#include "platform/net/hostnames.h"
#include "platform/sharing/backend.h"
#include "platform/win/types.h"
#include "platform/wlansvc/backend.h"
#include "platform/wlansvc/protocol/Endpoint.h"

#include <memory>
#include <optional>
#include <string>

namespace pondwick::machine {

struct OsVersion {
    DWORD major = 10;
    DWORD minor = 0;
};

class Machine {
public:
    Machine() = default;
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;
    virtual ~Machine() = default;

    // Where its wireless service listens, for the console tools as much as for the backends.
    virtual std::shared_ptr<wlansvc::protocol::ServiceEndpoint> WirelessEndpoint() = 0;
    virtual wlansvc::Backend& WirelessService() = 0;
    virtual std::unique_ptr<sharing::SharingBackend> CreateSharingBackend() = 0;
    virtual std::shared_ptr<net::HostNameSource> CreateHostNames() = 0;
    virtual OsVersion Version() = 0;
    // Whether the program may change the machine's sharing. May block (it may ask a service).
    virtual bool IsAdministrator() = 0;
    // True when the machine's service turns this user away because it serves only the members of one
    // group (and root); `group` then receives that group's name as the service's socket shows it, empty
    // when the socket shows none. False when the service serves us, does not answer, or serves everyone
    // who may reach it. May block (it asks the service).
    virtual bool IsRefusedByServiceGroup(std::string& group) {
        group.clear();
        return false;
    }
    // The ANSI code page, chosen when the machine starts: UTF-8 (65001) unless the machine says otherwise.
    virtual UINT AnsiCodePage() { return 65001; }
};

enum class MachineKind {
    Simulated, // "sim": the simulated machine network (the default of a build tree)
    Linux,     // "linux": this computer, through the pondwick-hostd service (the installed package's default)
    Refused,   // a value that names no machine
};

struct MachineChoice {
    MachineKind kind = MachineKind::Simulated;
    std::string problem; // for Refused: a sentence saying what was wrong and what is accepted
};

// The machine of this build when nothing names one: Linux where the build was made for installing (CMake's
// PONDWICK_DEFAULT_MACHINE=linux, as the package sets it), else the simulated machine.
MachineKind DefaultMachine();

// PONDWICK_ENVIRONMENT when set and not empty, else `environment=` of the config file at `configPath`, else
// `byDefault` (Simulated or Linux). Any value but "sim" or "linux" is refused.
MachineChoice ChooseMachine(const char* fromEnvironment, const std::optional<std::string>& fromConfig,
                            const std::string& configPath, MachineKind byDefault);
// ChooseMachine with this process's environment and config file and this build's default.
MachineChoice ReadMachineChoice();

// The machine chosen on first use, for the rest of the process. A refused choice is said once on standard
// error and in the debug output, and gives a machine with no services: every wireless call reports that the
// service cannot be started (ERROR_SERVICE_NOT_ACTIVE), sharing calls fail with that code, and the program
// is no administrator.
Machine& CurrentMachine();
// The choice CurrentMachine was made from.
const MachineChoice& CurrentMachineChoice();

// For tests: makes `machine` (not owned) the current one; null restores the chosen one.
void SetMachineForTesting(Machine* machine);

// The pondwick-hostd socket: $PONDWICK_HOSTD_SOCKET when set and not empty, else /run/pondwick/hostd.sock.
std::string HostdSocketPath();

// The machines themselves.
std::unique_ptr<Machine> CreateSimulatedMachine();
// The computer's own, served by pondwick-hostd at `socketPath`; the program never starts that service.
std::unique_ptr<Machine> CreateLinuxMachine(const std::string& socketPath);
std::unique_ptr<Machine> CreateRefusedMachine();

} // namespace pondwick::machine
