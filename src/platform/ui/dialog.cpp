// Modal dialogs: who owns them, and what OK, Cancel and initialisation do. Only portable code lives here;
// making the window and the modal loop are the toolkit edge's (RunDialog).
#include "platform/ui/dialog.h"

#include "platform/ui/app.h"
#include "platform/ui/edge.h"

INT_PTR CDialog::DoModal() {
    if (m_dialogPeer != nullptr) {
        return -1;
    }
    // Without a parent the main window owns the dialog, as long as it is a different, living window.
    CWnd* owner = m_pParentWnd;
    if (owner == nullptr && AfxGetApp() != nullptr && AfxGetApp()->m_pMainWnd != this) {
        owner = AfxGetApp()->m_pMainWnd;
    }
    return pondwick::ui::detail::RunDialog(*this, owner);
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
