/*
 * Converts between a list of device addresses and the text of a hostapd deny file, and keeps one
 * such list in memory mirrored to a file. The constructor reads the file once through
 * ParseBlockFile. Add, Remove and Clear change the vector first and then call Save, which rewrites
 * the whole file with FormatBlockFile. When that write fails they put the vector back, so the list
 * in memory stays what was last written.
 */
#include "service/BlockList.h"

#include "service/PrivateFile.h"
#include "service/Text.h"
#include "service/WlanSettings.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace pondwick::service {

// Only a real suffix is swapped: "a.state" gives "a.blocked". A bare ".state" has no name before
// the suffix, so it gets ".state.blocked"; "a.conf" gets "a.conf.blocked".
std::string BlockFilePath(const std::string& stateFile) {
    constexpr std::string_view kStateSuffix = ".state";
    if (stateFile.size() > kStateSuffix.size() &&
        std::string_view(stateFile).substr(stateFile.size() - kStateSuffix.size()) == kStateSuffix) {
        return stateFile.substr(0, stateFile.size() - kStateSuffix.size()) + ".blocked";
    }
    return stateFile + ".blocked";
}

std::string FormatBlockFile(const std::vector<MacAddress>& macs) {
    std::string text = "# Devices kept out of the hotspot, one address a line.\n";
    for (const MacAddress& mac : macs) {
        // hostapd reads colons; the service's own replies print hyphens.
        std::string line = FormatMac(mac.data());
        std::replace(line.begin(), line.end(), '-', ':');
        // Lowercases only the letters A to F; digits and colons pass through, so "0A-1B-…" is
        // written as "0a:1b:…".
        std::transform(line.begin(), line.end(), line.begin(),
                       [](char c) { return c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c; });
        text += line + "\n";
    }
    return text;
}

std::vector<MacAddress> ParseBlockFile(std::string_view text) {
    std::vector<MacAddress> macs;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // With no newline left, `end` is npos: the rest of the text is the line and is consumed
        // whole, so a last line without a newline is still read.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // A file edited on another system ends its lines with "\r\n".
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Only the first word counts: anything after an address on its line is ignored, and a line
        // whose first word is not an address is skipped.
        const std::vector<std::string> words = SplitWords(line);
        MacAddress mac{};
        if (words.empty() || !ParseMac(words[0], mac.data())) {
            continue;
        }
        // A repeated address keeps the position of its first appearance.
        if (std::find(macs.begin(), macs.end(), mac) == macs.end()) {
            macs.push_back(mac);
        }
    }
    return macs;
}

// An unopenable file gives empty text, so the list starts empty rather than failing.
BlockList::BlockList(std::string path) : m_path(std::move(path)) {
    if (m_path.empty()) {
        return;
    }
    std::ifstream file(m_path);
    std::ostringstream text;
    text << file.rdbuf();
    m_macs = ParseBlockFile(text.str());
}

bool BlockList::Contains(const MacAddress& mac) const {
    return std::find(m_macs.begin(), m_macs.end(), mac) != m_macs.end();
}

bool BlockList::Save() const {
    // Durable: a block the user was told of must not be lost to a power cut.
    return m_path.empty() || WritePrivateFile(m_path, FormatBlockFile(m_macs), true);
}

DWORD BlockList::Add(const MacAddress& mac) {
    if (Contains(mac)) {
        return ERROR_SUCCESS;
    }
    m_macs.push_back(mac);
    if (!Save()) {
        m_macs.pop_back();
        return kErrorWriteFault;
    }
    return ERROR_SUCCESS;
}

DWORD BlockList::Remove(const MacAddress& mac) {
    const auto it = std::find(m_macs.begin(), m_macs.end(), mac);
    if (it == m_macs.end()) {
        return ERROR_NOT_FOUND;
    }
    // A full copy puts the erased address back at its old position if the write fails.
    const std::vector<MacAddress> before = m_macs;
    m_macs.erase(it);
    if (!Save()) {
        m_macs = before;
        return kErrorWriteFault;
    }
    return ERROR_SUCCESS;
}

// Even an empty list is written, which leaves an empty file in place.
DWORD BlockList::Clear() {
    const std::vector<MacAddress> before = m_macs;
    m_macs.clear();
    if (!Save()) {
        m_macs = before;
        return kErrorWriteFault;
    }
    return ERROR_SUCCESS;
}

} // namespace pondwick::service
