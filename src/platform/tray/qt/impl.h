// The tray icon on the toolkit, shared by the edge and its testing accessors. Qt code lives here.
#pragma once

#include "platform/tray/tray.h"

#include <QAction>
#include <QMenu>
#include <QString>
#include <QSystemTrayIcon>

namespace pondwick::tray {

struct TrayIcon::Impl {
    explicit Impl(Actions given) : actions(std::move(given)) {}

    Actions actions;
    QMenu menu;
    QSystemTrayIcon icon;
    QAction* start = nullptr; // owned by the menu
    QAction* stop = nullptr;
    QAction* show = nullptr;
    QString painted; // the text last painted on the icon
};

// What testing reaches inside a tray icon.
struct Access {
    static TrayIcon::Impl& Of(const TrayIcon& tray) { return *tray.m_impl; }
};

} // namespace pondwick::tray
