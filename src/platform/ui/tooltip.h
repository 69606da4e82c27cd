// A control's tooltip: the sentence shown while the pointer rests on it, disabled or not. Only portable code
// lives here.
#pragma once

#include "platform/ui/wnd.h"

// Sets the text `control` shows under the pointer; empty removes it. The tooltip lives as long as the
// control's dialog. Window thread only.
void SetControlToolTip(CWnd& control, LPCWSTR text);
// The text SetControlToolTip gave `control`, empty when none.
CString GetControlToolTip(CWnd& control);
