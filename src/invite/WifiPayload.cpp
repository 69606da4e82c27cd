// The Wi-Fi network's text form for a QR code. Only portable code lives here.
#include "invite/WifiQr.h"

namespace pondwick::invite {

namespace {

// The characters that end or separate fields in the text form; in a name or key they are taken literally only
// after a backslash.
void AppendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        if (c == '\\' || c == ';' || c == ',' || c == ':' || c == '"') {
            out += '\\';
        }
        out += c;
    }
}

} // namespace

std::string WifiQrPayload(std::string_view ssidUtf8, std::string_view keyUtf8) {
    std::string payload = keyUtf8.empty() ? "WIFI:T:nopass;S:" : "WIFI:T:WPA;S:";
    AppendEscaped(payload, ssidUtf8);
    payload += ';';
    if (!keyUtf8.empty()) {
        // A key of 64 hex digits is the raw key, not a passphrase (those have at most 63 characters), and
        // phones take it as such; it holds nothing to escape, so it is written as it is.
        payload += "P:";
        AppendEscaped(payload, keyUtf8);
        payload += ';';
    }
    payload += ';';
    return payload;
}

} // namespace pondwick::invite
