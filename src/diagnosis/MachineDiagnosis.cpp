#include "diagnosis/MachineDiagnosis.h"

#include "platform/machine/machine.h"
#include "platform/win/errors.h"

#ifndef _WIN32
#include "platform/wlansvc/protocol/ServiceClient.h"
#endif

#include <string>

namespace pondwick::diagnosis {

namespace {

#ifndef _WIN32
// The service looks at the whole computer (it runs nmcli and nft with their own limits): more than a plain
// request's time.
constexpr int kDiagnoseTimeoutMs = 20000;

DiagnosisCheck ServiceProblem(std::string facts, std::string advice) {
    return {"service", CheckState::Problem, std::move(facts), std::move(advice)};
}
#endif

} // namespace

std::vector<DiagnosisCheck> DiagnoseMachine() {
#ifdef _WIN32
    return DiagnoseThroughApi();
#else
    machine::Machine& machine = machine::CurrentMachine();
    const auto endpoint = machine.WirelessEndpoint();
    const std::string path = endpoint->SocketPath();
    const DWORD running = endpoint->EnsureRunning();
    if (running == ERROR_ACCESS_DENIED) {
        std::string group;
        machine.IsRefusedByServiceGroup(group);
        return {ServiceProblem("the hotspot service at " + path + " refuses this user",
                               "Join the service's group" + (group.empty() ? std::string() : " " + group) +
                                   " (sudo adduser $USER " + (group.empty() ? "GROUP" : group) +
                                   "), then log out and in again.")};
    }
    if (running != ERROR_SUCCESS || path.empty()) {
        return {ServiceProblem("no hotspot service answers at " + (path.empty() ? std::string("-") : path),
                               "Start it: sudo systemctl start pondwick-hostd.socket")};
    }
    wlansvc::protocol::ServiceClient client;
    std::string reply;
    if (client.Connect(path) != 0 || client.Request("DIAGNOSE", reply, kDiagnoseTimeoutMs) != 0) {
        return {ServiceProblem("the hotspot service at " + path + " did not answer the diagnosis",
                               "Restart it: sudo systemctl restart pondwick-hostd.service")};
    }
    auto checks = wlansvc::protocol::ParseDiagnosisReply(reply);
    if (!checks || checks->empty()) {
        return {ServiceProblem("the hotspot service answered \"" + reply.substr(0, 40) + "\"",
                               "Update the service to the program's version.")};
    }
    checks->insert(checks->begin(),
                   {"service", CheckState::Ok, "the hotspot service answers at " + path, {}});
    return std::move(*checks);
#endif
}

int RunDiagnoseCommand(std::FILE* out) {
    const std::vector<DiagnosisCheck> checks = DiagnoseMachine();
    const std::string text = wlansvc::protocol::DiagnosisText(checks);
    std::fputs(text.c_str(), out);
    if (std::fflush(out) != 0 || std::ferror(out)) {
        return 1;
    }
    return wlansvc::protocol::HasProblem(checks) ? 1 : 0;
}

} // namespace pondwick::diagnosis
