// The QR box over the invite library. POSIX builds only, where the library is.
#include "extras/QrBox.h"

#include "invite/WifiQr.h"
#include "platform/os/codepage.h"
#include "platform/ui/controls.h"
#include "platform/ui/data_exchange.h"
#include "res/resource.h"

#include <algorithm>

namespace pondwick::extras {

namespace {

// Wide enough for a phone's camera at arm's length: about 300 pixels, whatever the code's size.
constexpr int kTargetPixels = 300;
constexpr int kQuietModules = 4;

// Between Show Password (72..132) and Clear Fields (189..234), on their line.
const ui::ControlTemplate kQrLink = {
    kQrLinkId, ui::ControlKind::Link, TEXT("<a>Show QR Code</a>"), 134, 42, 53, 11, WS_TABSTOP};

class CQrDlg : public CDialog {
public:
    CQrDlg(CWnd* parent, const CString& ssid, const CString& key)
        : CDialog(IDD_QR_CODE, parent), m_ssid(ssid), m_key(key) {}

protected:
    void DoDataExchange(CDataExchange* dx) override {
        CDialog::DoDataExchange(dx);
        DDX_Control(dx, IDC_STATIC_QR, m_StaticQr);
        DDX_Control(dx, IDC_STATIC_QR_TEXT, m_StaticText);
    }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        const GreyImage picture = QrPicture(m_ssid, m_key);
        m_StaticQr.SetImage(picture);
        // The key is in clear here only while the box is open: the window itself keeps it masked.
        m_StaticText.SetWindowText(picture.width > 0
                                       ? TEXT("Network: ") + m_ssid + TEXT("\nPassword: ") + m_key
                                       : CString(TEXT("This name and password do not fit in a QR code.")));
        return TRUE;
    }
    void OnOK() override { EndDialog(IDOK); }

private:
    CString m_ssid;
    CString m_key;
    CStatic m_StaticQr;
    CStatic m_StaticText;
};

} // namespace

BOOL AddQrLink(CDialog& window) {
    return window.AddControl(kQrLink, IDC_LINK_SHOW_PASSWORD);
}

GreyImage QrPicture(const CString& ssid, const CString& key) {
    const auto matrix = invite::EncodeQr(invite::WifiQrPayload(os::Utf16ToUtf8(ssid), os::Utf16ToUtf8(key)));
    if (!matrix.has_value()) {
        return {};
    }
    const int scale = std::max(1, kTargetPixels / (matrix->size + 2 * kQuietModules));
    invite::QrImage image = invite::RenderQr(*matrix, scale, kQuietModules);
    return {image.width, image.width, std::move(image.pixels)};
}

void ShowQrBox(CWnd& owner, const CString& ssid, const CString& key) {
    CQrDlg box(&owner, ssid, key);
    box.DoModal();
}

} // namespace pondwick::extras
