// Waiting for the run time's asynchronous operations by polling their status, never longer than a limit:
// the caller's thread is never the window's, but it must not hang on an operation that never ends either.
// Only Windows code lives here.
#pragma once

#include "platform/tethering/windows/abi.h"
#include "platform/tethering/windows/ref.h"

namespace pondwick::tethering {

// Waits until `operation` (an action or an operation, which both answer IAsyncInfo) is no longer started, at
// most `limitMs`. S_OK once it completed: the caller then takes its results and calls info->Close(). Its
// error code when it failed, E_ABORT when it was cancelled, HRESULT_FROM_WIN32(ERROR_TIMEOUT) when it did
// not end in time; in each of those the operation is cancelled if still running and closed here.
HRESULT AwaitOperation(IInspectable* operation, DWORD limitMs, Ref<abi::IAsyncInfo>& info);

} // namespace pondwick::tethering
