// The window's diagnosis box: the machine's checks, problems first, each with its sentence.
#pragma once

#include "platform/ui/types.h"
#include "platform/ui/wnd.h"
#include "platform/wlansvc/protocol/Diagnosis.h"

#include <vector>

namespace pondwick::diagnosis {

// The box's text: what is wrong and what to do first, then what could not be told, then what is fine.
CString DiagnosisBoxText(const std::vector<wlansvc::protocol::DiagnosisCheck>& checks);

// Asks the machine (with the wait cursor over `owner`) and shows the box. Blocks.
void ShowDiagnosisBox(CWnd& owner);
// After a failure's own box: the diagnosis box, when the machine finds something wrong beyond a service that
// cannot be reached or refuses us (which that box has said).
void ShowDiagnosisBoxOnProblem(CWnd& owner);

} // namespace pondwick::diagnosis
