// The devices a service keeps out of its hotspot, kept in a file of the service's across its restarts. The
// file is in hostapd's deny_mac_file form (one address a line, '#' comments), so that the real service's
// hostapd reads the very list the service keeps. Not locked: its owner guards it.
#pragma once

#include "platform/wlansvc/backend.h"

#include <string>
#include <string_view>
#include <vector>

namespace pondwick::service {

using wlansvc::MacAddress;

// Where a service whose settings are in `stateFile` keeps its list: beside it, "<name>.blocked" for
// "<name>.state".
std::string BlockFilePath(const std::string& stateFile);

// The file's text, and back. Reading skips what is not an address line (a comment, a blank line, another
// program's words), and repeats count once.
std::string FormatBlockFile(const std::vector<MacAddress>& macs);
std::vector<MacAddress> ParseBlockFile(std::string_view text);

class BlockList {
public:
    // An empty path keeps nothing across instances. A missing or unreadable file is an empty list.
    explicit BlockList(std::string path = {});

    const std::vector<MacAddress>& Macs() const { return m_macs; }
    bool Contains(const MacAddress& mac) const;
    // Each change is in the file before it returns, so that it holds once it is relied on; a change that
    // cannot be written is undone and gives kErrorWriteFault (29). Adding a device that is in already
    // changes nothing; removing one that is not gives ERROR_NOT_FOUND.
    DWORD Add(const MacAddress& mac);
    DWORD Remove(const MacAddress& mac);
    // Empties the list (a fresh service).
    DWORD Clear();
    // Writes the file as the list stands (a service that needs it present, even empty).
    bool Save() const;
    const std::string& Path() const { return m_path; }

private:
    const std::string m_path;
    std::vector<MacAddress> m_macs; // in the order they were blocked
};

} // namespace pondwick::service
