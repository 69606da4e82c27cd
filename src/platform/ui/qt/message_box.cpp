// Message boxes on the toolkit, and the modal hook. Qt code lives here.
#include "platform/ui/message_box.h"

#include "platform/ui/app.h"
#include "platform/ui/qt/dialog_peer.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QMessageBox>

namespace {

pondwick::ui::ModalHook g_hook; // window thread only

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

namespace pondwick::ui {

ModalHook SetModalHook(ModalHook hook) {
    ModalHook previous = std::move(g_hook);
    g_hook = std::move(hook);
    return previous;
}

namespace detail {

std::optional<INT_PTR> AskModalHook(const ModalRequest& request) {
    // A copy, so that the hook may replace itself while it runs.
    const ModalHook hook = g_hook;
    if (!hook) {
        return std::nullopt;
    }
    return hook(request);
}

} // namespace detail
} // namespace pondwick::ui

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    using pondwick::ui::ModalRequest;
    const CString body = text != nullptr ? CString(text) : CString();
    const ModalRequest request{ModalRequest::Kind::MessageBox,
                               owner,
                               body,
                               caption != nullptr ? CString(caption) : CString(),
                               caption != nullptr,
                               type,
                               0,
                               nullptr};
    // Before the hook, so that a hook answering for the user sees the box as the user would.
    const ArrowWhileBoxShows arrow;
    if (auto answer = pondwick::ui::detail::AskModalHook(request); answer.has_value()) {
        return static_cast<int>(*answer);
    }
    if (QApplication::instance() == nullptr) {
        return 0;
    }
    auto* ownerPeer = owner != nullptr ? pondwick::ui::detail::WidgetPeer::FromHwnd(owner) : nullptr;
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
    default:
        break;
    }
    QMessageBox box(icon,
                    caption != nullptr ? pondwick::ui::detail::ToQString(caption) : QStringLiteral("Error"),
                    pondwick::ui::detail::ToQString(body), QMessageBox::Ok, ownerWidget);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec(); // blocking: the box's own modal loop
    return IDOK;
}

int AfxMessageBox(LPCWSTR text, UINT type) {
    if ((type & 0xF0) == 0) {
        type |= MB_ICONEXCLAMATION;
    }
    CWinApp* app = AfxGetApp();
    CString caption = app != nullptr ? app->m_strAppName : CString();
    if (caption.empty()) {
        caption =
            pondwick::ui::detail::FromQString(QFileInfo(QCoreApplication::applicationFilePath()).baseName());
    }
    HWND owner = app != nullptr && app->m_pMainWnd != nullptr ? app->m_pMainWnd->GetSafeHwnd() : nullptr;
    return MessageBoxW(owner, text, caption.c_str(), type);
}
