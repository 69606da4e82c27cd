// Modal dialogs made from a template: creation, initialisation, the modal loop, OK and Cancel. Only portable
// code lives here.
#pragma once

#include "platform/ui/dialog_template.h"
#include "platform/ui/wnd.h"

#include <memory>

namespace pondwick::ui::detail {
class DialogPeer;
}

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Blocking: creates the window from the template, calls OnInitDialog, shows it and runs its modal loop
    // on the calling (window) thread until EndDialog. Returns EndDialog's value, or -1 when the template is
    // missing or no window can be made.
    virtual INT_PTR DoModal();
    // Ends the modal loop with `result`; the window goes away when DoModal returns.
    void EndDialog(int result);

    UINT GetTemplateId() const { return m_templateId; }

    // Window thread, while the dialog runs: adds a control made from `control` (dialog units, as in a
    // template) after the control `afterId` in the tab order, for a feature that joins a designed window.
    // FALSE when there is no such control or the id is taken. Attach a wrapper with DDX_Control.
    BOOL AddControl(const pondwick::ui::ControlTemplate& control, int afterId);

protected:
    // Binds the controls (UpdateData with FALSE). TRUE lets the framework put the focus on the first tab
    // stop.
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class pondwick::ui::detail::DialogPeer;
    friend INT_PTR pondwick::ui::detail::RunDialog(CDialog& dialog, CWnd* owner);

    UINT m_templateId;
    CWnd* m_pParentWnd;
    std::unique_ptr<pondwick::ui::detail::DialogPeer> m_dialogPeer; // window thread only; set during DoModal
};
