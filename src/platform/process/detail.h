// Shared between this facility's own files; callers use process.h. Only portable declarations live here.
#pragma once

#include "platform/process/process.h"

namespace pondwick::process::detail {

// True when a failure armed with FailCall is due for this call on this thread; sets the last error then.
bool InjectedFailure(Call call);

} // namespace pondwick::process::detail
