// Modal dialogs on the toolkit: the window, its first focus and its modal loop. Qt code lives here.
#include "platform/ui/dialog.h"

#include "platform/ui/edge.h"
#include "platform/ui/qt/dialog_peer.h"

#include <QApplication>

using pondwick::ui::detail::DialogPeer;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() = default;

namespace pondwick::ui::detail {

INT_PTR RunDialog(CDialog& dialog, CWnd* owner) {
    const DialogTemplate* dialogTemplate = FindDialogTemplate(dialog.m_templateId);
    if (dialogTemplate == nullptr || QApplication::instance() == nullptr) {
        return -1;
    }
    QWidget* ownerWidget = owner != nullptr && owner->m_peer != nullptr ? owner->m_peer->Widget() : nullptr;
    dialog.m_dialogPeer = std::make_unique<DialogPeer>(dialog, *dialogTemplate, ownerWidget);
    DialogPeer& peer = *dialog.m_dialogPeer;
    peer.Attach(dialog);

    const BOOL defaultFocus = static_cast<BOOL>(DispatchToWindow(dialog, WM_INITDIALOG, 0, 0));
    if (defaultFocus != FALSE) {
        // The first tab stop takes the focus, as the dialog manager gives it.
        for (const auto& control : peer.Controls()) {
            QWidget* widget = control->Widget();
            if (widget != nullptr && (widget->focusPolicy() & Qt::TabFocus) != 0 && widget->isEnabled() &&
                !widget->isHidden()) {
                widget->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
    const INT_PTR result = peer.Run();
    dialog.m_dialogPeer.reset(); // detaches the dialog's wrapper and every control wrapper
    return result;
}

} // namespace pondwick::ui::detail

BOOL CDialog::AddControl(const pondwick::ui::ControlTemplate& control, int afterId) {
    return m_dialogPeer != nullptr && m_dialogPeer->AddControl(control, afterId) != nullptr ? TRUE : FALSE;
}

void CDialog::EndDialog(int result) {
    if (m_dialogPeer != nullptr) {
        m_dialogPeer->End(result);
    }
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return CWnd::DefWindowProc(message, wParam, lParam);
}
