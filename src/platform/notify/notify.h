// Desktop notifications: a short message from the program that the desktop shows outside its window. Only
// portable code lives here; the desktop's own service is reached by one edge per platform (posix/, windows/).
#pragma once

#include "platform/win/types.h"

#include <string>

namespace pondwick::notify {

// Whether a desktop notification can be shown now (a notification service on the session bus; on Windows a
// notification-area icon to carry the balloon). Window thread; bounded like ShowNotification.
bool Available();

// Shows a desktop notification with the program's name and icon; returns 0 or a Win32 error code. Never
// blocks the window thread for long (bounded call):
//   ERROR_SERVICE_NOT_ACTIVE  no session bus, or no notification-area icon to carry the balloon;
//   ERROR_NOT_FOUND           a bus but no notification service on it;
//   WAIT_TIMEOUT              the service did not answer in time (it may still show the notification);
//   ERROR_GEN_FAILURE         the service refused the notification.
DWORD ShowNotification(const std::wstring& title, const std::wstring& body);

} // namespace pondwick::notify
