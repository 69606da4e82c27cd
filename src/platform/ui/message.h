// Window handles and posted messages: the part of the window system that threads other than the window's
// own may use. No toolkit type appears here. Only portable code lives here.
#pragma once

#include "platform/win/types.h"

#ifdef _WIN32
// Window handles, WM_APP and PostMessageW are the system's own.
#include "platform/ui/win32/system_headers.h"
#else
struct HWND__;
using HWND = HWND__*;

inline constexpr UINT WM_APP = 0x8000;
#endif

namespace pondwick::ui {

// Whatever receives posted messages: the real window on the toolkit, or a test double. Post is called on any
// thread and must only queue the message for the target's own thread.
class MessageTarget {
public:
    MessageTarget() = default;
    MessageTarget(const MessageTarget&) = delete;
    MessageTarget& operator=(const MessageTarget&) = delete;
    virtual ~MessageTarget() = default;

    virtual bool Post(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// A target is reachable through its handle from Register until Unregister; Unregister waits for any post in
// progress to the target to finish, so the target may be destroyed right after it.
HWND RegisterMessageTarget(MessageTarget* target);
void UnregisterMessageTarget(HWND window);

// Hands the message to the target registered under the handle: true when there is one (its Post's answer in
// *posted), false when the handle names none.
bool PostToMessageTarget(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool* posted);

} // namespace pondwick::ui

#ifndef _WIN32
// Queues the message for the window's thread. FALSE when the handle names no registered window.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
#endif
