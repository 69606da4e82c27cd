// A menu shown at a point: a test's answer when one is installed, else the edge's own popup menu. Only
// portable code lives here.
#include "platform/ui/edge.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/wnd.h"

UINT_PTR CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner) {
    HWND window = owner != nullptr ? owner->GetSafeHwnd() : nullptr;
    pondwick::ui::ModalRequest request{
        pondwick::ui::ModalRequest::Kind::PopupMenu, window, {}, {}, false, 0, 0, nullptr};
    request.menu = this;
    UINT_PTR chosen = 0;
    if (const auto answer = pondwick::ui::detail::AskModalHook(request); answer.has_value()) {
        chosen = static_cast<UINT_PTR>(*answer);
    } else {
        chosen = pondwick::ui::detail::ShowPopupMenu(*this, window, x, y);
    }
    if ((flags & TPM_RETURNCMD) != 0) {
        return chosen;
    }
    if (chosen != 0 && owner != nullptr) {
        owner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    }
    return chosen != 0 ? TRUE : FALSE;
}
