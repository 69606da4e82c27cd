/*
 * Builds the resources behind ProbeDialog: one template, kProbeTemplate, listing one control of
 * each kind, packed into a module that the tests hand to StartToolkit.
 */
#include "ui/ProbeDialog.h"

namespace {

using pondwick::ui::ControlKind;
using pondwick::ui::ControlTemplate;

// The row order is the tab order the tests rely on, and BS_DEFPUSHBUTTON makes OK the button that
// Enter presses.
const ControlTemplate kControls[] = {
    {kProbeEdit, ControlKind::Edit, TEXT("0"), 5, 5, 60, 14, WS_BORDER | WS_TABSTOP},
    {kProbeCombo, ControlKind::ComboBox, nullptr, 5, 25, 60, 40, CBS_DROPDOWNLIST | WS_TABSTOP},
    {kProbeList, ControlKind::ListView, nullptr, 5, 45, 120, 50, WS_BORDER | WS_TABSTOP | LVS_REPORT},
    {kProbeLink, ControlKind::Link, TEXT("Read <a>this</a> & go"), 5, 100, 80, 10, WS_TABSTOP},
    {kProbeButton, ControlKind::Button, TEXT("Press"), 70, 5, 50, 14, WS_TABSTOP},
    {IDOK, ControlKind::Button, TEXT("OK"), 70, 25, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
};

const pondwick::ui::DialogTemplate kDialogs[] = {
    {kProbeTemplate, TEXT("Probe"), 0, 0, 130, 115, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0,
     TEXT("MS Shell Dlg"), 8, kControls},
};

} // namespace

const pondwick::ui::ResourceModule& ProbeResources() {
    // Built once on the first call and then shared; the module carries dialogs only.
    static const pondwick::ui::ResourceModule module{kDialogs, {}, {}, nullptr};
    return module;
}
