#include "hostd/HostapdConfig.h"

#include "hostd/Config.h"
#include "service/Text.h"

namespace pondwick::hostd {

bool IsUsablePassphrase(const std::vector<BYTE>& key) {
    std::size_t length = key.size();
    if (length > 0 && key.back() == 0) {
        --length;
    }
    if (length < 8 || length > 63) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        if (key[i] < 0x20 || key[i] > 0x7E) {
            return false;
        }
    }
    return true;
}

std::string HostapdConfigText(const HostapdSettings& s, std::string& error) {
    if (!IsSafeInterfaceName(s.interface)) {
        error = "the interface name is not usable";
        return {};
    }
    if (!IsSafePath(s.controlDir)) {
        error = "the control folder is not usable";
        return {};
    }
    if (s.name.empty() || s.name.size() > 32) {
        error = "the network name must be 1 to 32 bytes";
        return {};
    }
    if (s.maxPeers < 1 || s.maxPeers > 2007) {
        error = "the client limit is out of range";
        return {};
    }
    std::string text;
    text += "interface=" + s.interface + "\n";
    text += "driver=" + s.driver + "\n";
    text += "ctrl_interface=" + s.controlDir + "\n";
    // Hexadecimal: hostapd reads it back as exactly these bytes, whatever they are.
    text += "ssid2=" + service::HexEncode(s.name) + "\n";
    text += "max_num_sta=" + std::to_string(s.maxPeers) + "\n";
    if (!s.denyFile.empty()) {
        if (!IsSafePath(s.denyFile)) {
            error = "the blocked devices' file is not usable";
            return {};
        }
        // Everyone but the devices the file names.
        text += "macaddr_acl=0\n";
        text += "deny_mac_file=" + s.denyFile + "\n";
    }
    if (s.driver == "wired") {
        // No radio: the clients authenticate with 802.1X against hostapd's own EAP server.
        if (!IsSafePath(s.eapUserFile)) {
            error = "the wired driver needs eap_user_file";
            return {};
        }
        text += "ieee8021x=1\n";
        text += "eap_server=1\n";
        text += "eap_user_file=" + s.eapUserFile + "\n";
        text += "eap_reauth_period=0\n";
        return text;
    }
    if (s.driver != "nl80211") {
        error = "unknown driver";
        return {};
    }
    if (!s.country.empty()) {
        text += "country_code=" + s.country + "\n";
        text += "ieee80211d=1\n";
    }
    // A station's channel on the same radio may be a 5 GHz one; the access point then shares its band.
    text += s.channel > 14 ? "hw_mode=a\n" : "hw_mode=g\n";
    text += "channel=" + std::to_string(s.channel) + "\n";
    text += "ieee80211n=1\n";
    text += "wmm_enabled=1\n";
    text += "auth_algs=1\n";
    text += "wpa=2\n";
    text += "wpa_key_mgmt=WPA-PSK\n";
    // Protected management frames where the device offers them, so a stranger cannot forge a
    // disconnect; optional, because many WPA2 devices still in use have none and must go on joining.
    text += "ieee80211w=1\n";
    text += "rsn_pairwise=CCMP\n";
    if (s.keyIsPassphrase) {
        if (!IsUsablePassphrase(s.key)) {
            error = "the key is not a passphrase of 8 to 63 printable characters";
            return {};
        }
        std::size_t length = s.key.size();
        if (s.key.back() == 0) {
            --length;
        }
        text +=
            "wpa_passphrase=" + std::string(s.key.begin(), s.key.begin() + static_cast<long>(length)) + "\n";
    } else {
        if (s.key.size() != 32) {
            error = "a binary key must be 32 bytes";
            return {};
        }
        text += "wpa_psk=" + service::HexEncode(s.key) + "\n";
    }
    return text;
}

} // namespace pondwick::hostd
