// A build without the QR code (the Windows build, whose toolchain has no QR encoder): no link, no box. Only
// portable code lives here.
#include "extras/QrBox.h"

namespace pondwick::extras {

BOOL AddQrLink(CDialog&) {
    return FALSE;
}

void ShowQrBox(CWnd&, const CString&, const CString&) {}

GreyImage QrPicture(const CString&, const CString&) {
    return {};
}

} // namespace pondwick::extras
