// The toolkit side of a dialog: its window, controls, timers, window menu and modal loop. Qt code lives
// here, and only the framework includes it.
#pragma once

#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/qt/peer.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QDialog>
#include <QEventLoop>
#include <QFont>
#include <QPainter>
#include <QTimer>

namespace pondwick::ui::detail {

struct BaseUnits {
    int x;
    int y;
};

// The font a template names, on this desktop: "MS Shell Dlg" and its kin are not installed here, so the
// nearest sans face stands in at the same pixel size (the point size at 96 dots per inch).
QFont DialogFont(const DialogTemplate& dialogTemplate);
// Average character width and height of the font, measured the way dialog units are defined.
BaseUnits MeasureBaseUnits(const QFont& font);
QRect DialogUnitsToPixels(BaseUnits units, int x, int y, int cx, int cy);

class DialogWidget;

class DialogPeer final : public WidgetPeer, public MessageTarget {
public:
    // Creates the window and its controls from the template, hidden, and registers its handle for posted
    // messages.
    DialogPeer(CDialog& owner, const DialogTemplate& dialogTemplate, QWidget* ownerWidget);
    ~DialogPeer() override;

    // Any thread: queues the message for the window thread.
    bool Post(UINT message, WPARAM wParam, LPARAM lParam) override;

    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The toolkit's default handling of a dialog message.
    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Hands a message to the dialog's WindowProc, synchronously.
    LRESULT Deliver(UINT message, WPARAM wParam, LPARAM lParam);

    // A control's WM_COMMAND notification.
    void Notify(int id, UINT code);

    // Blocking: shows the window and runs the modal loop until End. Returns End's value.
    INT_PTR Run();
    void End(int result);
    bool Ended() const { return m_ended; }

    WidgetPeer* Control(int id) const;
    // Makes a control of the template's kind in the running dialog, after `afterId` in the tab order. Null
    // when there is no such control to follow or the id is taken.
    WidgetPeer* AddControl(const ControlTemplate& control, int afterId);
    const std::vector<std::unique_ptr<WidgetPeer>>& Controls() const { return m_controls; }
    CDialog& Owner() const { return m_owner; }
    const DialogTemplate& Template() const { return m_template; }
    BaseUnits Units() const { return m_units; }

    UINT_PTR StartTimer(UINT_PTR id, UINT elapseMs);
    bool StopTimer(UINT_PTR id);

    CMenu* SystemMenu();
    // The window menu as shown: the desktop's own items, then the program's.
    std::vector<CMenu::Item> WindowMenu() const;
    void ShowWindowMenu(const QPoint& globalPos);

    // Set while the toolkit paints the window, for CPaintDC.
    QPainter* painter = nullptr;

private:
    void CreateControls();
    // `previous` is the control before it in the template (an up-down's buddy); `lastLabel` the text of the
    // last label, which names the controls after it.
    WidgetPeer& CreateControl(const ControlTemplate& control, WidgetPeer* previous, QString& lastLabel);

    CDialog& m_owner;
    const DialogTemplate& m_template;
    DialogWidget* m_window; // owned; deleted in the destructor
    QObject* m_postTarget;  // written before registration, read by Post on any thread
    BaseUnits m_units{};
    std::vector<std::unique_ptr<WidgetPeer>> m_controls;
    std::map<UINT_PTR, std::unique_ptr<QTimer>> m_timers;
    CMenu m_systemMenu;
    QEventLoop* m_loop = nullptr; // the running modal loop, or null
    bool m_ended = false;
    bool m_tearingDown = false;
    int m_result = -1;
};

// Tells the application that a dialog's modal loop is about to start (demonstration screenshots).
void NotifyDialogShown(DialogPeer& dialog);
// Called when a dialog is closed (WM_CLOSE reached the framework), before it ends.
void NotifyDialogClosing(DialogPeer& dialog);

} // namespace pondwick::ui::detail
