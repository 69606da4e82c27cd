// Modal dialogs on the toolkit. Qt code lives here.
#include "platform/ui/dialog.h"

#include "platform/ui/app.h"
#include "platform/ui/qt/dialog_peer.h"

#include <QApplication>

using pondwick::ui::detail::DialogPeer;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() = default;

INT_PTR CDialog::DoModal() {
    const pondwick::ui::DialogTemplate* dialogTemplate = pondwick::ui::FindDialogTemplate(m_templateId);
    if (dialogTemplate == nullptr || QApplication::instance() == nullptr || m_dialogPeer != nullptr) {
        return -1;
    }
    // Without a parent the main window owns the dialog, as long as it is a different, living window.
    CWnd* owner = m_pParentWnd;
    if (owner == nullptr && AfxGetApp() != nullptr && AfxGetApp()->m_pMainWnd != this) {
        owner = AfxGetApp()->m_pMainWnd;
    }
    QWidget* ownerWidget = owner != nullptr && owner->m_peer != nullptr ? owner->m_peer->Widget() : nullptr;
    m_dialogPeer = std::make_unique<DialogPeer>(*this, *dialogTemplate, ownerWidget);
    m_dialogPeer->Attach(*this);

    const BOOL defaultFocus = static_cast<BOOL>(DispatchToWindow(*this, WM_INITDIALOG, 0, 0));
    if (defaultFocus != FALSE) {
        // The first tab stop takes the focus, as the dialog manager gives it.
        for (const auto& control : m_dialogPeer->Controls()) {
            QWidget* widget = control->Widget();
            if (widget != nullptr && (widget->focusPolicy() & Qt::TabFocus) != 0 && widget->isEnabled() &&
                !widget->isHidden()) {
                widget->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
    const INT_PTR result = m_dialogPeer->Run();
    m_dialogPeer.reset(); // detaches this wrapper and every control wrapper
    return result;
}

void CDialog::EndDialog(int result) {
    if (m_dialogPeer != nullptr) {
        m_dialogPeer->End(result);
    }
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (UpdateData(TRUE)) {
        EndDialog(IDOK);
    }
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_INITDIALOG) {
        *result = OnInitDialog();
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == IDOK) {
            OnOK();
            *result = 0;
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            OnCancel();
            *result = 0;
            return TRUE;
        }
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return CWnd::DefWindowProc(message, wParam, lParam);
}
