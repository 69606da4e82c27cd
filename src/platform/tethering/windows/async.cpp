#include "platform/tethering/windows/async.h"

#include "platform/tethering/iids.h"

namespace pondwick::tethering {

namespace {

// Short enough that a start shows at once, long enough to leave the processor to the system.
constexpr DWORD kPollMs = 10;

} // namespace

HRESULT AwaitOperation(IInspectable* operation, DWORD limitMs, Ref<abi::IAsyncInfo>& info) {
    if (operation == nullptr) {
        return E_POINTER;
    }
    HRESULT result = operation->QueryInterface(iid::AsyncInfo, info.PutVoid());
    if (FAILED(result)) {
        return result;
    }
    const ULONGLONG deadline = GetTickCount64() + limitMs;
    abi::AsyncStatus status = ::Started;
    for (;;) {
        result = info->get_Status(&status);
        if (FAILED(result) || status != ::Started || GetTickCount64() >= deadline) {
            break;
        }
        Sleep(kPollMs);
    }
    if (SUCCEEDED(result)) {
        switch (status) {
        case ::Completed:
            return S_OK;
        case ::Started:
            // Close is allowed only once the operation has ended: one that does not end when cancelled is
            // left to the system unclosed, released by the caller's reference alone.
            info->Cancel();
            if (FAILED(info->get_Status(&status)) || status == ::Started) {
                info.Reset();
                return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
            }
            result = HRESULT_FROM_WIN32(ERROR_TIMEOUT);
            break;
        case ::Canceled:
            result = E_ABORT;
            break;
        case ::Error: {
            HRESULT error = E_FAIL;
            result = SUCCEEDED(info->get_ErrorCode(&error)) && FAILED(error) ? error : E_FAIL;
            break;
        }
        }
    }
    info->Close();
    info.Reset();
    return result;
}

} // namespace pondwick::tethering
