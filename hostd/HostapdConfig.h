// The text of hostapd's configuration for the hosted network. Whatever bytes the name and key hold, they
// reach the file only in a form hostapd reads back as exactly those bytes and nothing more.
#pragma once

#include "platform/win/types.h"

#include <string>
#include <vector>

namespace pondwick::hostd {

struct HostapdSettings {
    std::string interface;
    std::string driver; // nl80211 or wired
    std::string controlDir;
    std::vector<BYTE> name; // 1 to 32 bytes, any bytes
    DWORD maxPeers = 100;
    std::vector<BYTE> key; // a passphrase with its terminating zero, or a 32-byte binary key
    bool keyIsPassphrase = true;
    std::string country;     // optional, nl80211 only
    unsigned channel = 6;    // above 14: a 5 GHz channel
    std::string eapUserFile; // wired only
    std::string denyFile;    // hostapd's deny_mac_file, optional
};

// A passphrase hostapd takes as it is: 8 to 63 printable ASCII characters (what WPA allows), with or
// without its terminating zero.
bool IsUsablePassphrase(const std::vector<BYTE>& key);

// The file's text, or empty with `error` set when the settings cannot be written safely.
std::string HostapdConfigText(const HostapdSettings& settings, std::string& error);

} // namespace pondwick::hostd
