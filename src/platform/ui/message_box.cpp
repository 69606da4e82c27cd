// The modal hook, and the framework's own box. Only portable code lives here; the box itself is the toolkit
// edge's (ShowMessageBox).
#include "platform/ui/message_box.h"

#include "platform/ui/app.h"
#include "platform/ui/edge.h"

namespace {

pondwick::ui::ModalHook g_hook; // window thread only

} // namespace

namespace pondwick::ui {

ModalHook SetModalHook(ModalHook hook) {
    ModalHook previous = std::move(g_hook);
    g_hook = std::move(hook);
    return previous;
}

namespace detail {

std::optional<INT_PTR> AskModalHook(const ModalRequest& request) {
    // A copy, so that the hook may replace itself while it runs.
    const ModalHook hook = g_hook;
    if (!hook) {
        return std::nullopt;
    }
    return hook(request);
}

std::optional<INT_PTR> AskModalHookForBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    const ModalRequest request{ModalRequest::Kind::MessageBox,
                               owner,
                               text != nullptr ? CString(text) : CString(),
                               caption != nullptr ? CString(caption) : CString(),
                               caption != nullptr,
                               type,
                               0,
                               nullptr};
    return AskModalHook(request);
}

} // namespace detail
} // namespace pondwick::ui

int AfxMessageBox(LPCWSTR text, UINT type) {
    if ((type & 0xF0) == 0) {
        type |= MB_ICONEXCLAMATION;
    }
    CWinApp* app = AfxGetApp();
    CString caption = app != nullptr ? app->m_strAppName : CString();
    if (caption.empty()) {
        caption = pondwick::ui::detail::ProgramName();
    }
    HWND owner = app != nullptr && app->m_pMainWnd != nullptr ? app->m_pMainWnd->GetSafeHwnd() : nullptr;
    return pondwick::ui::detail::ShowMessageBox(owner, text, caption.c_str(), type);
}
