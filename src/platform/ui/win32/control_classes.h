// The system's window class of each kind of template control. Only portable code lives here: the resource
// script writer, which runs on the build machine, uses it as well as the framework on Windows.
#pragma once

#include "platform/ui/dialog_template.h"

namespace pondwick::ui {

inline const char* ControlClassName(ControlKind kind) {
    switch (kind) {
    case ControlKind::Static:
        return "Static";
    case ControlKind::Edit:
        return "Edit";
    case ControlKind::Button:
        return "Button";
    case ControlKind::ComboBox:
        return "ComboBox";
    case ControlKind::UpDown:
        return "msctls_updown32";
    case ControlKind::Link:
        return "SysLink";
    case ControlKind::ListView:
        return "SysListView32";
    }
    return "Static";
}

} // namespace pondwick::ui
