// The common control classes the program registers before its first window opens.
#pragma once

#include "platform/ui/app.h"

namespace pondwick::app {

// The link control's class. The stand-in framework registers every class whatever it is asked and does not
// name this one; on Windows it is ICC_LINK_CLASS, which a dialog with a link cannot be created without.
inline constexpr DWORD kIccLinkClass = 0x00008000;
#ifdef _WIN32
static_assert(kIccLinkClass == ICC_LINK_CLASS);
#endif

// What InitInstance hands to InitCommonControlsEx: the classes of every control the templates use.
INITCOMMONCONTROLSEX CommonControlsRequest();

} // namespace pondwick::app
