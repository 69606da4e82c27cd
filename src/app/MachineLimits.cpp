// The settings the machine fixes itself, shown as such.
#include "app/PondwickDlg.h"
#include "platform/machine/fixed_settings.h"
#include "platform/ui/tooltip.h"

namespace {

// The edit's own read-only switch (EM_SETREADONLY). Unlike the enabled state, which the window gives back to
// the field after every stop, it holds for the window's life.
constexpr UINT kEditSetReadOnly = 0x00CF;

} // namespace

void CPondwickDlg::ApplyMachineLimits() {
    const CString why = pondwick::machine::WhyClientLimitIsFixed();
    if (why.empty()) {
        return;
    }
    // The field shows the machine's limit as the settings' load read it; the arrows can only land on it, even
    // once the window enables them again.
    m_EditMaxClients.SendMessage(kEditSetReadOnly, TRUE, 0);
    const auto shown = static_cast<short>(m_nMaxClients);
    m_SpinMaxClients.SetRange(shown, shown);
    m_SpinMaxClients.EnableWindow(FALSE);
    SetControlToolTip(m_EditMaxClients, why.c_str());
    SetControlToolTip(m_SpinMaxClients, why.c_str());
    LogActivity((CString(TEXT("The client limit is the machine's: ")) + why).c_str());
}
