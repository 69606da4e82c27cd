// The program's icon in the desktop's notification area: the hotspot's state at a glance, and a menu to start
// and stop it and to bring the window back. Only portable code lives here; the icon itself is made by one
// edge (qt/ or win32/) that the build picks, as the window's is.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace pondwick::tray {

class TrayIcon {
public:
    struct Actions {
        std::function<void()> start, stop, show;
    }; // called on the window thread; each may be empty

    // Whether the desktop has a notification area now. Window thread.
    static bool Available();

    // Made hidden, showing the hotspot off, with Start and Stop enabled. Window thread, as every call below;
    // the toolkit (the window's application) must already run.
    explicit TrayIcon(Actions actions);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // The icon shows ON/OFF and the number of devices (where it is too small for both, as in the Windows
    // notification area: grey while off, and the count up to "9+"); its tooltip says the same in words.
    void SetState(bool on, int devices);
    // Whether the menu's Start and Stop can be chosen; Show always can.
    void SetActionsEnabled(bool canStart, bool canStop);
    void Show();
    void Hide();
    // A balloon (or the desktop's notification) from the icon; false when the icon is hidden or the desktop
    // cannot show one.
    bool ShowBalloon(const std::wstring& title, const std::wstring& body);

    struct Impl; // the edge's own; named here so that its helpers can hold one

private:
    friend struct Access;
    std::unique_ptr<Impl> m_impl;
};

} // namespace pondwick::tray
