#include "diagnosis/DiagnosisBox.h"

#include "diagnosis/MachineDiagnosis.h"
#include "platform/os/codepage.h"
#include "platform/ui/message_box.h"

#include <algorithm>

namespace pondwick::diagnosis {

CString DiagnosisBoxText(const std::vector<DiagnosisCheck>& checks) {
    std::string problems;
    std::string unknown;
    std::string fine;
    for (const DiagnosisCheck& check : checks) {
        // A problem's facts say what is wrong by themselves; elsewhere the check's name says what they are
        // of.
        const std::string named = check.id + (check.facts.empty() ? "" : ": " + check.facts);
        switch (check.state) {
        case CheckState::Problem:
            problems += "\xE2\x9C\x97 " + (check.facts.empty() ? check.id : check.facts) + "\n    " +
                        check.advice + "\n\n";
            break;
        case CheckState::Unknown:
            unknown += "? " + named + "\n";
            break;
        case CheckState::Ok:
            fine += "\xE2\x9C\x93 " + named + "\n";
            break;
        }
    }
    std::string text = problems.empty() ? "Nothing found that would stop the hotspot.\n"
                                        : "What stops the hotspot, and what to do:\n\n" + problems;
    if (!unknown.empty()) {
        text += std::string(problems.empty() ? "\n" : "") + "Could not be told:\n" + unknown + "\n";
    }
    if (!fine.empty()) {
        text += std::string(problems.empty() && unknown.empty() ? "\n" : "") + "Fine:\n" + fine;
    }
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return os::Utf8ToUtf16(text);
}

namespace {

void Show(CWnd& owner, bool onlyProblems) {
    owner.BeginWaitCursor();
    const std::vector<DiagnosisCheck> checks = DiagnoseMachine();
    owner.EndWaitCursor();
    // After a failure's own box, a service that cannot be reached or refuses us has been told already: the
    // box is worth showing only for a problem the machine found beyond that.
    const bool beyondService = std::any_of(checks.begin(), checks.end(), [](const DiagnosisCheck& check) {
        return check.state == CheckState::Problem && check.id != "service";
    });
    if (onlyProblems && !beyondService) {
        return;
    }
    AfxMessageBox(DiagnosisBoxText(checks).c_str(),
                  wlansvc::protocol::HasProblem(checks) ? MB_ICONEXCLAMATION : MB_ICONINFORMATION);
}

} // namespace

void ShowDiagnosisBox(CWnd& owner) {
    Show(owner, false);
}

void ShowDiagnosisBoxOnProblem(CWnd& owner) {
    Show(owner, true);
}

} // namespace pondwick::diagnosis
