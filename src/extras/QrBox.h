// Joining by QR code: the "Show QR Code" link beside the password, and the box with the network's code and,
// while it is open, its name and key in text.
#pragma once

#include "platform/ui/dialog.h"

namespace pondwick::extras {

// The link's control id in the main window.
inline constexpr int kQrLinkId = 1013;

// Adds the link to the window after the Show Password link; FALSE where this build cannot draw the code.
BOOL AddQrLink(CDialog& window);
// Blocking: the box over `owner` for the network `ssid` with `key`.
void ShowQrBox(CWnd& owner, const CString& ssid, const CString& key);
// The picture the box shows for that network: empty when no code holds it.
GreyImage QrPicture(const CString& ssid, const CString& key);

} // namespace pondwick::extras
