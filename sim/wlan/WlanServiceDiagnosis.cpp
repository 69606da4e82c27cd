// The simulated service's diagnosis: its world has a radio, an enable flag and injected failures, and nothing
// of a real computer's.
#include "sim/wlan/WlanService.h"

namespace pondwick::sim {

using wlansvc::protocol::CheckState;
using wlansvc::protocol::DiagnosisCheck;

// Always gives a radio check and an enabled check, then either one Ok faults entry or one Problem
// entry for each armed failure.
std::vector<DiagnosisCheck> WlanService::Diagnose() {
    std::lock_guard lock(m_mutex);
    std::vector<DiagnosisCheck> checks;
    checks.push_back(m_radioOn ? DiagnosisCheck{"radio", CheckState::Ok, "the simulated radio is on", {}}
                               : DiagnosisCheck{"radio", CheckState::Problem, "the simulated radio is off",
                                                "Switch it on: pondwick-sim radio on"});
    checks.push_back(m_settings.Enabled()
                         ? DiagnosisCheck{"enabled", CheckState::Ok, "the hosted network is allowed", {}}
                         : DiagnosisCheck{"enabled", CheckState::Problem, "the hosted network is disallowed",
                                          "Allow it: pondwick-sim allow"});
    if (m_faults.empty()) {
        checks.push_back({"faults", CheckState::Ok, "no failure is injected", {}});
    }
    // The failures are listed in name order, and none is consumed, so diagnosing does not use up a
    // failure armed for once.
    for (const auto& [call, fault] : m_faults) {
        checks.push_back({"fault", CheckState::Problem,
                          call + " fails with " + std::to_string(fault.code) +
                              (fault.mode == FaultMode::Once ? " once" : " always"),
                          "Clear it: pondwick-sim clear " + call});
    }
    return checks;
}

} // namespace pondwick::sim
