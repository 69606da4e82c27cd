// The window thread's wait for a sharing call: its windows repaint and its timers run, while input, posted
// messages and commands stay queued until the call is done. Windows code lives here.
#include "platform/sharing/call_wait.h"
#include "platform/ui/win32/system_headers.h"

namespace {

// Enough for every window of the thread; a window that does not validate its paint cannot hold the wait here.
constexpr int kPaintsPerWake = 64;

class WindowThreadWait final : public pondwick::sharing::CallWait {
public:
    void Wait(pondwick::sharing::CallCompletion& call) override {
        HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (done == nullptr) {
            call.WaitBlocking();
            return;
        }
        call.SetWaker([done] { SetEvent(done); });
        while (!call.Done()) {
            // Wakes for the call's end, a window to repaint, a timer, or a message another thread sends
            // (which PeekMessageW delivers itself). Clicks, keys and posted messages are not asked for, so a
            // command cannot start again, nor the window close, in the middle of the operation that waits.
            const DWORD woke =
                MsgWaitForMultipleObjectsEx(1, &done, INFINITE, QS_PAINT | QS_TIMER | QS_SENDMESSAGE, 0);
            if (woke == WAIT_FAILED) {
                break;
            }
            MSG message;
            while (PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
                DispatchMessageW(&message);
            }
            for (int i = 0;
                 i < kPaintsPerWake && PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i) {
                DispatchMessageW(&message);
            }
        }
        // After this the sharing thread no longer touches the event.
        call.SetWaker({});
        CloseHandle(done);
        call.WaitBlocking();
    }
};

WindowThreadWait g_wait;

} // namespace

pondwick::sharing::CallWait& pondwick::ui::WindowThreadCallWait() {
    return g_wait;
}
