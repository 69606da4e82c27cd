// The system's window headers, as the framework's portable headers see them on Windows. Only the framework's
// headers include this.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// Needs the kinds the line above declares.
#include <commctrl.h>

// The framework's window classes have members named like the system's calls (CWnd::SendMessage,
// CWnd::MessageBox, CMenu::AppendMenu). The system's headers rename those calls to their wide forms by macro,
// which would rename the members as well, and a member named MessageBoxW would hide the system's call from
// the window code. The wide names are the only ones the program calls.
#undef MessageBox
#undef SendMessage
#undef PostMessage
#undef SetWindowText
#undef GetWindowText
#undef GetWindowTextLength
#undef DefWindowProc
#undef AppendMenu
