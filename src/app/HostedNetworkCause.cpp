// The start-up box that says in words why the hosted network cannot be used.
#include "app/PondwickDlg.h"
#include "diagnosis/DiagnosisBox.h"
#include "platform/os/message_text.h"
#include "platform/os/strsafe.h"
#include "platform/ui/message_box.h"
#include "platform/win/errors.h"

namespace {

constexpr DWORD kCallNotImplemented = 120; // ERROR_CALL_NOT_IMPLEMENTED

// What the user can do, by the code the wireless service gave.
LPCWSTR AdviceFor(HRESULT hr) {
    if (hr == HRESULT_FROM_WIN32(ERROR_SERVICE_NOT_ACTIVE)) {
        return TEXT("The wireless service is not running, so there is no Wi-Fi adapter to host the network: ")
            TEXT("this computer may have none, or the service has been stopped. Start the wireless service, ")
                TEXT("or use a computer with a Wi-Fi adapter.");
    }
    if (hr == HRESULT_FROM_WIN32(ERROR_INVALID_STATE) || hr == HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED) ||
        hr == HRESULT_FROM_WIN32(kCallNotImplemented)) {
        return TEXT(
            "The hosted network is not available: this Wi-Fi adapter's driver cannot host a network, ")
            TEXT("or the adapter is switched off. Switch Wi-Fi on, or use an adapter whose driver supports ")
                TEXT("the hosted network.");
    }
    return TEXT("The hosted network cannot be used: the wireless service could not be opened.");
}

// The system's text of the code, without the line break it ends in; empty when it has none.
CString SystemText(HRESULT hr) {
    // The system's table holds a Win32 error under its own number.
    const DWORD code = (static_cast<DWORD>(hr) & 0xFFFF0000u) == 0x80070000u
                           ? static_cast<DWORD>(hr) & 0xFFFFu
                           : static_cast<DWORD>(hr);
    WCHAR buffer[512];
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                  0, buffer, 512, nullptr);
    while (length > 0 && (buffer[length - 1] == TEXT('\r') || buffer[length - 1] == TEXT('\n') ||
                          buffer[length - 1] == TEXT(' '))) {
        --length;
    }
    return CString(buffer, length);
}

// A user outside the group that the machine's hotspot service serves, and the command that puts them in it.
// Group membership reaches only the programs of a new login.
CString RefusalAdvice(const CString& group) {
    if (group.empty()) {
        return TEXT("You are not a member of the group that may use the hotspot service, so the hotspot ")
            TEXT("cannot be used. Ask the computer's administrator to add you to the service's group ")
                TEXT("(group= in /etc/pondwick/hostd.conf) with \"sudo adduser $USER GROUP\", then log out ")
                    TEXT("and log in again.");
    }
    return CString(TEXT("You are not a member of the group ")) + group +
           TEXT(", whose members may use the hotspot service, so the hotspot cannot be used. Add yourself ") +
           TEXT("to it with \"sudo adduser $USER ") + group + TEXT("\", then log out and log in again.");
}

} // namespace

void CPondwickDlg::ShowHostedNetworkCause(HRESULT hr) {
    const CString systemText = SystemText(hr);
    WCHAR code[64];
    if (FAILED(StringCchPrintfW(code, 64, TEXT("Error code %x."), hr))) {
        code[0] = 0;
    }
    CString details = systemText;
    if (!details.empty()) {
        details += TEXT(" ");
    }
    details += code;
    LogActivity((CString(TEXT("The hosted network cannot be used: ")) + details).c_str());
    const CString advice = hr == HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED) && m_bRefusedByServiceGroup
                               ? RefusalAdvice(m_strServiceGroup)
                               : CString(AdviceFor(hr));
    const CString text = advice + TEXT("\n\n") + details;
    MessageBoxW(m_hWnd, text.c_str(), nullptr, MB_ICONERROR);
    pondwick::diagnosis::ShowDiagnosisBoxOnProblem(*this);
}
