// Desktop notifications as the balloon of the program's notification-area icon: Windows shows a program's
// notification from its icon. Windows code lives here.
#include "platform/notify/notify.h"
#include "platform/tray/shown_icon.h"
#include "platform/win/errors.h"

namespace pondwick::notify {

bool Available() {
    return tray::AnyIconShown();
}

DWORD ShowNotification(const std::wstring& title, const std::wstring& body) {
    if (!tray::AnyIconShown()) {
        return ERROR_SERVICE_NOT_ACTIVE;
    }
    return tray::ShowBalloonFromShownIcon(title, body) ? ERROR_SUCCESS : ERROR_GEN_FAILURE;
}

} // namespace pondwick::notify
