// Message boxes: the system's own, after the modal hook has been asked. Windows code lives here.
#include "platform/ui/message_box.h"

#include "platform/ui/edge.h"
#include "platform/ui/wait_cursor.h"
#include "platform/ui/win32/system_headers.h"

namespace pondwick::ui::detail {

int ShowMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    // A box waits for the user, so it shows the arrow even over busy work's wait cursor, which comes back
    // once the box is answered.
    const bool busy = WaitCursorDepth() > 0;
    if (busy) {
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    }
    int answer = 0;
    if (auto hooked = AskModalHookForBox(owner, text, caption, type); hooked.has_value()) {
        answer = static_cast<int>(*hooked);
    } else {
        answer = ::MessageBoxW(owner, text, caption, type);
    }
    if (busy) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    }
    return answer;
}

CString ProgramName() {
    WCHAR path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    CString name(path, length);
    name = name.substr(name.find_last_of(L"\\/") + 1);
    return name.substr(0, name.rfind(L'.'));
}

} // namespace pondwick::ui::detail

int MessageBoxW(HWND owner, LPCWSTR text, std::nullptr_t, UINT type) {
    return pondwick::ui::detail::ShowMessageBox(owner, text, nullptr, type);
}
