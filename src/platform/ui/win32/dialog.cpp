// Modal dialogs over the system's dialog manager: the window is made from the template, subclassed so that
// the framework sees its messages, and run in a modal loop of the framework's own. Windows code lives here.
#include "platform/ui/dialog.h"

#include "platform/ui/app.h"
#include "platform/ui/win32/peer.h"

#include <algorithm>

namespace pondwick::ui::detail {

namespace {

std::map<HWND, DialogPeer*>& Dialogs() {
    static std::map<HWND, DialogPeer*> dialogs; // window thread only
    return dialogs;
}

bool g_keepHidden = false;             // window thread only
ModalHandler g_modalHandler = nullptr; // window thread only

// Posted at the end of WM_INITDIALOG: the modal loop is running once it arrives.
UINT ModalStartedMessage() {
    static const UINT message = RegisterWindowMessageW(L"Pondwick.ModalStarted");
    return message;
}

} // namespace

void SetModalHandler(ModalHandler handler) {
    g_modalHandler = handler;
}

std::optional<INT_PTR> AskModalHandler(const ModalRequest& request) {
    return g_modalHandler != nullptr ? g_modalHandler(request) : std::nullopt;
}

void KeepDialogsHidden(bool hidden) {
    g_keepHidden = hidden;
}

WidgetPeer::~WidgetPeer() {
    for (CWnd* wrapper : m_wrappers) {
        wrapper->m_peer = nullptr;
        wrapper->m_hWnd = nullptr;
    }
    m_wrappers.clear();
}

void WidgetPeer::SetHwnd(HWND window) {
    m_hwnd = window;
    for (CWnd* wrapper : m_wrappers) {
        wrapper->m_hWnd = window;
    }
}

void WidgetPeer::Attach(CWnd& wrapper) {
    if (wrapper.m_peer == this) {
        return;
    }
    if (wrapper.m_peer != nullptr) {
        wrapper.m_peer->Detach(wrapper);
    }
    wrapper.m_peer = this;
    wrapper.m_hWnd = m_hwnd;
    m_wrappers.push_back(&wrapper);
}

void WidgetPeer::Detach(CWnd& wrapper) {
    m_wrappers.erase(std::remove(m_wrappers.begin(), m_wrappers.end(), &wrapper), m_wrappers.end());
    wrapper.m_peer = nullptr;
    wrapper.m_hWnd = nullptr;
}

CWnd& WidgetPeer::GenericWrapper() {
    if (!m_generic) {
        m_generic = std::make_unique<CWnd>();
        Attach(*m_generic);
    }
    return *m_generic;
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
        if (auto answer = AskModalHandler(request); answer.has_value() && !peer->m_ended) {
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

} // namespace pondwick::ui::detail

using pondwick::ui::detail::DialogPeer;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() = default;

INT_PTR CDialog::DoModal() {
    if (m_dialogPeer != nullptr) {
        return -1;
    }
    std::vector<BYTE> dialogTemplate = pondwick::ui::detail::LoadDialogTemplate(m_templateId);
    if (dialogTemplate.empty()) {
        return -1;
    }
    // Without a parent the main window owns the dialog, as long as it is a different, living window.
    CWnd* owner = m_pParentWnd;
    if (owner == nullptr && AfxGetApp() != nullptr && AfxGetApp()->m_pMainWnd != this) {
        owner = AfxGetApp()->m_pMainWnd;
    }
    HWND ownerWindow = owner != nullptr ? owner->GetSafeHwnd() : nullptr;
    m_dialogPeer = std::make_unique<DialogPeer>(*this);
    const INT_PTR result = m_dialogPeer->Run(dialogTemplate, ownerWindow);
    m_dialogPeer.reset(); // destroys the window and detaches this wrapper and every control wrapper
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
    return m_dialogPeer != nullptr ? m_dialogPeer->CallDefault(message, wParam, lParam) : 0;
}
