// Dialog data exchange: binding controls to wrappers and moving values between controls and members. Only
// portable code lives here.
#pragma once

#include "platform/ui/wnd.h"

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    // After a failed conversion every later exchange of the same pass is skipped.
    void Fail() { m_failed = true; }
    bool Failed() const { return m_failed; }

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;

private:
    bool m_failed = false;
};

// Attaches `control` to the dialog's control `id` the first time; later passes change nothing.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
// Saving: the control's text as a decimal integer (leading and trailing blanks allowed). Text that is not
// an integer in range shows "Enter an integer.", puts the focus on the control and fails the pass, leaving
// `value` as it was. Loading: writes `value` in decimal.
void DDX_Text(CDataExchange* dx, int id, int& value);

// The framework's message for a failed integer exchange.
inline constexpr WCHAR kEnterAnInteger[] = TEXT("Enter an integer.");
