// Reading back the tray icon on the toolkit, for tests. Qt code lives here.
#include "platform/tray/testing.h"

#include "platform/tray/qt/impl.h"

namespace pondwick::tray::test {

namespace {
QAction* ActionOf(const TrayIcon& tray, Item item) {
    auto& impl = Access::Of(tray);
    switch (item) {
    case Item::Start:
        return impl.start;
    case Item::Stop:
        return impl.stop;
    case Item::Show:
        return impl.show;
    }
    return nullptr;
}
} // namespace

std::wstring IconText(const TrayIcon& tray) {
    return Access::Of(tray).painted.toStdWString();
}

std::wstring Tooltip(const TrayIcon& tray) {
    return Access::Of(tray).icon.toolTip().toStdWString();
}

bool HasPicture(const TrayIcon& tray) {
    return !Access::Of(tray).icon.icon().isNull();
}

int PictureSize(const TrayIcon& tray) {
    return Access::Of(tray).icon.icon().availableSizes().value(0).width();
}

bool ItemEnabled(const TrayIcon& tray, Item item) {
    return ActionOf(tray, item)->isEnabled();
}

bool ChooseItem(TrayIcon& tray, Item item) {
    QAction* action = ActionOf(tray, item);
    const bool enabled = action->isEnabled();
    // What a click on the item does; a disabled item ignores it.
    action->activate(QAction::Trigger);
    return enabled;
}

void Click(TrayIcon& tray) {
    emit Access::Of(tray).icon.activated(QSystemTrayIcon::Trigger);
}

} // namespace pondwick::tray::test
