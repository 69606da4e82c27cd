// Message boxes on the toolkit. Qt code lives here.
#include "platform/ui/message_box.h"

#include "platform/ui/edge.h"
#include "platform/ui/qt/peer.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// A box waits for the user, so it shows the arrow even when it opens in the middle of busy work under the
// wait cursor; the busy work's cursor comes back when the box goes.
class ArrowWhileBoxShows {
public:
    ArrowWhileBoxShows()
        : m_pushed(QApplication::instance() != nullptr && QApplication::overrideCursor() != nullptr) {
        if (m_pushed) {
            QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        }
    }
    ArrowWhileBoxShows(const ArrowWhileBoxShows&) = delete;
    ArrowWhileBoxShows& operator=(const ArrowWhileBoxShows&) = delete;
    ~ArrowWhileBoxShows() {
        if (m_pushed) {
            QApplication::restoreOverrideCursor();
        }
    }

private:
    bool m_pushed;
};

} // namespace

namespace pondwick::ui::detail {

int ShowMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    const CString body = text != nullptr ? CString(text) : CString();
    // Before the hook, so that a hook answering for the user sees the box as the user would.
    const ArrowWhileBoxShows arrow;
    if (auto answer = AskModalHookForBox(owner, text, caption, type); answer.has_value()) {
        return static_cast<int>(*answer);
    }
    if (QApplication::instance() == nullptr) {
        return 0;
    }
    auto* ownerPeer = owner != nullptr ? WidgetPeer::FromHwnd(owner) : nullptr;
    QWidget* ownerWidget = ownerPeer != nullptr ? ownerPeer->Widget() : nullptr;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (type & 0xF0) {
    case MB_ICONERROR:
        icon = QMessageBox::Critical;
        break;
    case MB_ICONEXCLAMATION:
        icon = QMessageBox::Warning;
        break;
    case MB_ICONINFORMATION:
        icon = QMessageBox::Information;
        break;
    case MB_ICONQUESTION:
        icon = QMessageBox::Question;
        break;
    default:
        break;
    }
    const bool yesNo = (type & 0x0F) == MB_YESNO;
    QMessageBox box(icon,
                    caption != nullptr ? pondwick::ui::detail::ToQString(caption) : QStringLiteral("Error"),
                    pondwick::ui::detail::ToQString(body),
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, ownerWidget);
    if (yesNo) {
        // The safe answer is the one Enter gives.
        box.setDefaultButton(QMessageBox::No);
    }
    box.setWindowModality(Qt::ApplicationModal);
    const int pressed = box.exec(); // blocking: the box's own modal loop
    if (yesNo) {
        return pressed == QMessageBox::Yes ? IDYES : IDNO;
    }
    return IDOK;
}

CString ProgramName() {
    return FromQString(QFileInfo(QCoreApplication::applicationFilePath()).baseName());
}

} // namespace pondwick::ui::detail

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    return pondwick::ui::detail::ShowMessageBox(owner, text, caption, type);
}
