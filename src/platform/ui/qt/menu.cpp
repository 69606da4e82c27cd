// Popup menus and the window menu's items as the toolkit's menus. Qt code lives here.
#include "platform/ui/qt/menu.h"

#include "platform/ui/qt/peer.h"

#include <QMenu>
#include <QPointer>

namespace pondwick::ui::detail {

// Each item becomes one action, in the order given. The lambda copies `choose` and the id, so an
// action can still report its id after this call returns and the caller's function object is gone.
void FillMenu(QMenu& menu, const std::vector<CMenu::Item>& items,
              const std::function<void(UINT_PTR)>& choose) {
    for (const CMenu::Item& item : items) {
        if ((item.flags & MF_SEPARATOR) != 0) {
            menu.addSeparator();
            continue;
        }
        const UINT_PTR id = item.id;
        QAction* action = menu.addAction(ToQString(item.text), [choose, id] { choose(id); });
        action->setEnabled((item.flags & MF_GRAYED) == 0);
        if ((item.flags & MF_CHECKED) != 0) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
}

// Returns 0 when the menu is dismissed without a choice. A null or unknown owner handle leaves the
// popup without a parent widget.
UINT_PTR ShowPopupMenu(const CMenu& menu, HWND owner, int x, int y) {
    WidgetPeer* peer = owner != nullptr ? WidgetPeer::FromHwnd(owner) : nullptr;
    QMenu popup(peer != nullptr ? peer->Widget() : nullptr);
    UINT_PTR chosen = 0;
    FillMenu(popup, menu.Items(), [&chosen](UINT_PTR id) { chosen = id; });
    // Capturing `chosen` by reference works because exec returns only after the menu closes, while
    // this frame is still live.
    popup.exec(QPoint(x, y)); // blocking: the menu's own loop
    return chosen;
}

} // namespace pondwick::ui::detail
