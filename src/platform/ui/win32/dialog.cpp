// Modal dialogs over the system's dialog manager: the window is made from the template, subclassed so that
// the framework sees its messages, and run in a modal loop of the framework's own. Windows code lives here.
#include "platform/ui/dialog.h"

#include "platform/ui/edge.h"
#include "platform/ui/win32/peer.h"

#include <algorithm>

namespace pondwick::ui::detail {

namespace {

std::map<HWND, DialogPeer*>& Dialogs() {
    static std::map<HWND, DialogPeer*> dialogs; // window thread only
    return dialogs;
}

bool g_keepHidden = false; // window thread only

// Posted at the end of WM_INITDIALOG: the modal loop is running once it arrives.
UINT ModalStartedMessage() {
    static const UINT message = RegisterWindowMessageW(L"Pondwick.ModalStarted");
    return message;
}

} // namespace

void KeepDialogsHidden(bool hidden) {
    g_keepHidden = hidden;
}

WidgetPeer::~WidgetPeer() {
    m_wrappers.DetachAll();
}

void WidgetPeer::SetHwnd(HWND window) {
    m_hwnd = window;
    m_wrappers.SetHwnd(window);
}

DialogPeer::DialogPeer(CDialog& owner) : WidgetPeer(this, nullptr), m_owner(owner) {}

DialogPeer::~DialogPeer() {
    if (HWND window = Hwnd(); window != nullptr && IsWindow(window)) {
        // Its messages still reach the dialog while it goes.
        DestroyWindow(window);
    }
    Dialogs().erase(Hwnd());
    m_controls.clear();
}

DialogPeer* DialogPeer::FromHwnd(HWND window) {
    const auto it = Dialogs().find(window);
    return it != Dialogs().end() ? it->second : nullptr;
}

DialogPeer* DialogPeer::Containing(HWND window) {
    for (HWND each = window; each != nullptr; each = GetParent(each)) {
        if (DialogPeer* dialog = FromHwnd(each); dialog != nullptr) {
            return dialog;
        }
        if ((GetWindowLongW(each, GWL_STYLE) & WS_CHILD) == 0) {
            break;
        }
    }
    return nullptr;
}

WidgetPeer* DialogPeer::Control(HWND window) {
    if (window == nullptr || GetParent(window) != Hwnd()) {
        return nullptr;
    }
    auto& slot = m_controls[window];
    if (!slot) {
        slot = std::make_unique<WidgetPeer>(this, window);
    }
    return slot.get();
}

WidgetPeer* DialogPeer::ControlById(int id) {
    return Hwnd() != nullptr ? Control(GetDlgItem(Hwnd(), id)) : nullptr;
}

CMenu* DialogPeer::SystemMenu() {
    m_systemMenu.m_hMenu = GetSystemMenu(Hwnd(), FALSE);
    return m_systemMenu.m_hMenu != nullptr ? &m_systemMenu : nullptr;
}

LRESULT DialogPeer::CallDefault(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_superProc == nullptr || Hwnd() == nullptr) {
        return 0;
    }
    return CallWindowProcW(m_superProc, Hwnd(), message, wParam, lParam);
}

INT_PTR CALLBACK DialogPeer::InitProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_INITDIALOG) {
        // The framework has seen the message already; the dialog manager's own handling follows.
        return FALSE;
    }
    auto* peer = reinterpret_cast<DialogPeer*>(lParam);
    Dialogs()[window] = peer;
    peer->SetHwnd(window);
    peer->Attach(peer->m_owner);
    peer->m_superProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
    const LRESULT focus = DispatchToWindow(peer->m_owner, WM_INITDIALOG, wParam, 0);
    PostMessageW(window, ModalStartedMessage(), 0, 0);
    return focus;
}

LRESULT CALLBACK DialogPeer::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogPeer* peer = FromHwnd(window);
    if (peer == nullptr) {
        return DefDlgProcW(window, message, wParam, lParam);
    }
    if (message == ModalStartedMessage()) {
        const ModalRequest request{ModalRequest::Kind::Dialog,    window,        {}, {}, false, 0,
                                   peer->m_owner.GetTemplateId(), &peer->m_owner};
        if (auto answer = AskModalHook(request); answer.has_value() && !peer->m_ended) {
            peer->End(static_cast<int>(*answer));
        }
        return 0;
    }
    if (message == WM_NCDESTROY) {
        const WNDPROC super = peer->m_superProc;
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
        Dialogs().erase(window);
        return CallWindowProcW(super, window, message, wParam, lParam);
    }
    return DispatchToWindow(peer->m_owner, message, wParam, lParam);
}

INT_PTR DialogPeer::Run(const std::vector<BYTE>& dialogTemplate, HWND owner) {
    HWND window = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                             reinterpret_cast<LPCDLGTEMPLATEW>(dialogTemplate.data()), owner,
                                             &InitProc, reinterpret_cast<LPARAM>(this));
    if (window == nullptr) {
        return -1;
    }
    // The owner takes no input while its modal dialog runs, as with the system's own modal dialogs.
    const bool disableOwner = owner != nullptr && IsWindowEnabled(owner);
    if (disableOwner) {
        EnableWindow(owner, FALSE);
    }
    if (!m_ended && !g_keepHidden) {
        ShowWindow(window, SW_SHOWNORMAL);
        UpdateWindow(window);
    }
    while (!m_ended) {
        MSG msg;
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // Someone asked the thread to quit: the loop ends and the request goes on to the next loop out.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got == -1) {
            break;
        }
        if (!IsWindow(window) || !IsDialogMessageW(window, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    if (disableOwner) {
        EnableWindow(owner, TRUE);
    }
    if (IsWindow(window)) {
        ShowWindow(window, SW_HIDE);
    }
    if (owner != nullptr && IsWindow(owner)) {
        SetActiveWindow(owner);
    }
    return m_result;
}

void DialogPeer::End(int result) {
    m_result = result;
    m_ended = true;
    if (Hwnd() != nullptr) {
        // Wakes the modal loop when the end comes from outside a message.
        PostMessageW(Hwnd(), WM_NULL, 0, 0);
    }
}

INT_PTR RunDialog(CDialog& dialog, CWnd* owner) {
    std::vector<BYTE> dialogTemplate = LoadDialogTemplate(dialog.m_templateId);
    if (dialogTemplate.empty()) {
        return -1;
    }
    HWND ownerWindow = owner != nullptr ? owner->GetSafeHwnd() : nullptr;
    dialog.m_dialogPeer = std::make_unique<DialogPeer>(dialog);
    const INT_PTR result = dialog.m_dialogPeer->Run(dialogTemplate, ownerWindow);
    dialog.m_dialogPeer.reset(); // destroys the window and detaches the dialog's wrapper and every control's
    return result;
}

} // namespace pondwick::ui::detail

using pondwick::ui::detail::DialogPeer;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() = default;

void CDialog::EndDialog(int result) {
    if (m_dialogPeer != nullptr) {
        m_dialogPeer->End(result);
    }
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_dialogPeer != nullptr ? m_dialogPeer->CallDefault(message, wParam, lParam) : 0;
}
