// Message boxes: the system's own, asked through the modal handler first. Windows code lives here.
#include "platform/ui/message_box.h"

#include "platform/ui/app.h"
#include "platform/ui/wait_cursor.h"
#include "platform/ui/win32/peer.h"

namespace pondwick::ui::detail {

namespace {

int AskOrShow(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    const ModalRequest request{ModalRequest::Kind::MessageBox,
                               owner,
                               text != nullptr ? CString(text) : CString(),
                               caption != nullptr ? CString(caption) : CString(),
                               caption != nullptr,
                               type,
                               0,
                               nullptr};
    if (auto answer = AskModalHandler(request); answer.has_value()) {
        return static_cast<int>(*answer);
    }
    return ::MessageBoxW(owner, text, caption, type);
}

} // namespace

int ShowMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    // A box waits for the user, so it shows the arrow even over busy work's wait cursor, which comes back
    // once the box is answered.
    const bool busy = WaitCursorDepth() > 0;
    if (busy) {
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    }
    const int answer = AskOrShow(owner, text, caption, type);
    if (busy) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    }
    return answer;
}

} // namespace pondwick::ui::detail

int MessageBoxW(HWND owner, LPCWSTR text, std::nullptr_t, UINT type) {
    return pondwick::ui::detail::ShowMessageBox(owner, text, nullptr, type);
}

int AfxMessageBox(LPCWSTR text, UINT type) {
    if ((type & 0xF0) == 0) {
        type |= MB_ICONEXCLAMATION;
    }
    CWinApp* app = AfxGetApp();
    CString caption = app != nullptr ? app->m_strAppName : CString();
    if (caption.empty()) {
        // The program's file name without its folder and extension, as the framework names an application.
        WCHAR path[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
        caption.assign(path, length);
        caption = caption.substr(caption.find_last_of(L"\\/") + 1);
        caption = caption.substr(0, caption.rfind(L'.'));
    }
    HWND owner = app != nullptr && app->m_pMainWnd != nullptr ? app->m_pMainWnd->GetSafeHwnd() : nullptr;
    return pondwick::ui::detail::ShowMessageBox(owner, text, caption.c_str(), type);
}
