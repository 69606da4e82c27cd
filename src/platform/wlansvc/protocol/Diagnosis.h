// The reply to DIAGNOSE: the checks a machine's wireless service makes of why a hotspot would not work,
// each with what it saw and one sentence a person can act on. Every machine answers in the same form, so the
// window and the command line read one report whichever machine they run on.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pondwick::wlansvc::protocol {

enum class CheckState { Ok, Problem, Unknown };

struct DiagnosisCheck {
    std::string id; // a short fixed name ("ap_mode", "dhcp_port", ...)
    CheckState state = CheckState::Unknown;
    std::string facts;  // what the service saw, for a bug report
    std::string advice; // one sentence a person can act on; empty when there is nothing to do
};

// "ok", "problem", "unknown".
std::string_view CheckStateName(CheckState state);

// "OK" and one line per check: "<id> <state> <facts hex> <advice hex>", `-` for empty text.
std::string FormatDiagnosisReply(const std::vector<DiagnosisCheck>& checks);
// The reply back; nullopt for a FAIL or a malformed line.
std::optional<std::vector<DiagnosisCheck>> ParseDiagnosisReply(std::string_view reply);

// The report as a person reads it on a terminal or pastes it in a bug report.
std::string DiagnosisText(const std::vector<DiagnosisCheck>& checks);
// Whether any check found a problem.
bool HasProblem(const std::vector<DiagnosisCheck>& checks);

} // namespace pondwick::wlansvc::protocol
