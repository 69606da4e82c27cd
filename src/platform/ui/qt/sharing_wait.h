// The window thread's wait for a sharing call, as the rest of the framework sees it. Qt code lives here.
#pragma once

#include <functional>

namespace pondwick::ui::detail {

// True while the window thread waits for a sharing call: what would start an operation of the window must
// not be delivered now. `redo` is then kept and queued to run once the outermost wait is over.
bool HoldWhileSharingCallRuns(std::function<void()> redo);

} // namespace pondwick::ui::detail
