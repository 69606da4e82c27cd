/*
 * Chooses how to diagnose the machine: the wireless service's own DIAGNOSE answer when it gives
 * one, the hosted-network API when the service reports it is not supported, and otherwise a single
 * service Problem built from the error. The command-line path formats the same checks and turns
 * them into an exit status.
 */
#include "diagnosis/MachineDiagnosis.h"

#include "platform/win/errors.h"
#include "platform/wlansvc/backend.h"

#ifndef _WIN32
#include "platform/machine/machine.h"
#endif

#include <string>

namespace pondwick::diagnosis {

namespace {

DiagnosisCheck ServiceProblem(std::string facts, std::string advice) {
    return {"service", CheckState::Problem, std::move(facts), std::move(advice)};
}

// What keeps the machine's service from answering.
DiagnosisCheck Unreachable(DWORD error) {
#ifdef _WIN32
    return ServiceProblem("the wireless service did not answer (error " + std::to_string(error) + ")",
                          "Restart the computer's wireless service.");
#else
    // A refused connection gets advice to join a group; the group's name comes from the machine,
    // and an empty one is printed as GROUP.
    if (error == ERROR_ACCESS_DENIED) {
        std::string group;
        machine::CurrentMachine().IsRefusedByServiceGroup(group);
        const std::string name = group.empty() ? "GROUP" : group;
        return ServiceProblem("the hotspot service refuses this user",
                              "Join the service's group (sudo adduser $USER " + name +
                                  "), then log out and log in again.");
    }
    const std::string path = machine::CurrentMachine().WirelessEndpoint()->SocketPath();
    // An empty socket path is printed as "-".
    return ServiceProblem("no wireless service answers at " + (path.empty() ? std::string("-") : path) +
                              " (error " + std::to_string(error) + ")",
                          "Start the hotspot service: sudo systemctl start pondwick-hostd.socket (the "
                          "simulated machine's starts by itself when pondwick-simd is installed).");
#endif
}

} // namespace

std::vector<DiagnosisCheck> DiagnoseMachine() {
    std::vector<DiagnosisCheck> checks;
    const DWORD error = wlansvc::DiagnoseWirelessService(checks);
    // The service has no DIAGNOSE to answer, so whatever checks it added so far are replaced by
    // the API's.
    if (error == ERROR_NOT_SUPPORTED) {
        return DiagnoseThroughApi();
    }
    if (error != ERROR_SUCCESS) {
        return {Unreachable(error)};
    }
    // Put first, so the report starts with the service that answered the rest.
    checks.insert(checks.begin(), {"service", CheckState::Ok, "the wireless service answers", {}});
    return checks;
}

int RunDiagnoseCommand(std::FILE* out) {
    const std::vector<DiagnosisCheck> checks = DiagnoseMachine();
    const std::string text = wlansvc::protocol::DiagnosisText(checks);
    std::fputs(text.c_str(), out);
    // A failed write also exits with 1, the same status as a found problem.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        return 1;
    }
    return wlansvc::protocol::HasProblem(checks) ? 1 : 0;
}

} // namespace pondwick::diagnosis
