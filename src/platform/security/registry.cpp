// The policy store read from a text file. Only portable code lives here.
#include "platform/security/registry.h"

#include "platform/os/codepage.h"
#include "platform/win/errors.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <new>
#include <string>
#include <vector>

// One opened key's values, copied from the file when it was opened, so later edits to the file do
// not show through a key already open.
struct HKEY__ {
    // Value name (lower case) to its type and bytes.
    std::map<std::string, std::pair<DWORD, std::vector<BYTE>>> values;
};

namespace {

std::string Lower(std::string text) {
    // Each char is converted through unsigned char, because std::tolower takes a value in the
    // unsigned char range.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string StorePath() {
    const char* root = std::getenv("PONDWICK_POLICY_ROOT");
    // An unset or empty variable gives "/etc/pondwick/policy.reg"; "/srv/p" gives
    // "/srv/p/etc/pondwick/policy.reg".
    std::string path = root != nullptr && *root ? root : "";
    return path + "/etc/pondwick/policy.reg";
}

bool ParseHexBytes(const std::string& text, std::vector<BYTE>& out) {
    // Exactly two hexadecimal digits a byte, separated by single commas: nothing else is a readable value.
    std::size_t i = 0;
    while (i < text.size()) {
        if (i + 2 > text.size() || !std::isxdigit(static_cast<unsigned char>(text[i])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
            return false;
        }
        // Two hex digits are at most 0xFF, so the cast to BYTE loses nothing: "aa,0b" yields
        // {0xAA, 0x0B}, and an empty text yields no bytes and true.
        out.push_back(static_cast<BYTE>(std::stoul(text.substr(i, 2), nullptr, 16)));
        i += 2;
        if (i < text.size() && text[i++] != ',') {
            return false;
        }
    }
    return true;
}

// One line of a key's section: "name"=dword:XXXXXXXX, "name"=hex:.., or "name"="text". Unreadable lines are
// skipped, as if the value were not there.
void ParseValue(const std::string& line, HKEY__& key) {
    if (line.size() < 4 || line[0] != '"') {
        return;
    }
    // The search starts after the opening quote, and the name ends at the first quote followed by
    // '=' in the line.
    const std::size_t close = line.find("\"=", 1);
    if (close == std::string::npos) {
        return;
    }
    const std::string name = Lower(line.substr(1, close - 1));
    const std::string data = line.substr(close + 2);
    // An rfind at position 0 only tests whether data starts with the prefix.
    if (data.rfind("dword:", 0) == 0) {
        const std::string digits = data.substr(6);
        // Exactly eight hex digits fit a DWORD, so stoul cannot go out of range here.
        if (digits.size() != 8 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            return;
        }
        const auto value = static_cast<DWORD>(std::stoul(digits, nullptr, 16));
        std::vector<BYTE> bytes(sizeof value);
        // The DWORD is stored in host byte order, the same order RegGetValueW copies back; on a
        // little-endian host hex:01,00,00,00 reads as 1.
        std::memcpy(bytes.data(), &value, sizeof value);
        // A later line with the same name, in any letter case, replaces the earlier value.
        key.values[name] = {REG_DWORD, bytes};
    } else if (data.rfind("hex:", 0) == 0) {
        std::vector<BYTE> bytes;
        if (ParseHexBytes(data.substr(4), bytes)) {
            key.values[name] = {REG_BINARY, bytes};
        }
    } else if (data.size() >= 2 && data.front() == '"' && data.back() == '"') {
        const std::string text = data.substr(1, data.size() - 2);
        key.values[name] = {REG_SZ, std::vector<BYTE>(text.begin(), text.end())};
    }
}

} // namespace

LONG RegOpenKeyExW(HKEY root, LPCWSTR subKey, DWORD options, REGSAM access, HKEY* result) {
    if (result == nullptr || subKey == nullptr || options != 0) {
        return ERROR_INVALID_PARAMETER;
    }
    // Only reading is allowed: any access bit outside KEY_READ, or any root but
    // HKEY_LOCAL_MACHINE, is refused.
    if (root != HKEY_LOCAL_MACHINE || (access & ~KEY_READ) != 0) {
        return ERROR_ACCESS_DENIED;
    }
    // Appended piece by piece: GCC 12 at -O3 misreads a literal put before a temporary string as an
    // overlapping copy (-Wrestrict), which stops an optimised build.
    std::string path = "HKEY_LOCAL_MACHINE\\";
    path += pondwick::os::Utf16ToUtf8(subKey);
    std::string wanted = "[";
    wanted += Lower(path);
    wanted += ']';
    std::ifstream store(StorePath());
    if (!store) {
        return ERROR_FILE_NOT_FOUND;
    }
    HKEY__* key = nullptr;
    bool inKey = false;
    std::string line;
    while (std::getline(store, line)) {
        // Strips the carriage return of files saved with CRLF line ends, which would otherwise
        // break the header comparison.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line[0] == '[') {
            // Every header sets inKey again, so several sections naming the same key all fill the
            // one HKEY__.
            inKey = Lower(line) == wanted;
            if (inKey && key == nullptr) {
                key = new (std::nothrow) HKEY__;
                if (key == nullptr) {
                    return ERROR_NOT_ENOUGH_MEMORY;
                }
            }
        } else if (inKey) {
            ParseValue(line, *key);
        }
    }
    // A missing section gives the same error as a missing file; a section with no readable values
    // still opens.
    if (key == nullptr) {
        return ERROR_FILE_NOT_FOUND;
    }
    *result = key;
    return ERROR_SUCCESS;
}

LONG RegGetValueW(HKEY key, LPCWSTR subKey, LPCWSTR valueName, DWORD flags, DWORD* type, void* data,
                  DWORD* dataSize) {
    // HKEY_LOCAL_MACHINE has no HKEY__ behind it, so it cannot be read directly; only a key from
    // RegOpenKeyExW can.
    if (key == nullptr || key == HKEY_LOCAL_MACHINE || subKey != nullptr || flags != RRF_RT_DWORD) {
        return ERROR_INVALID_PARAMETER;
    }
    // A null value name looks up the empty name.
    const auto it = key->values.find(Lower(valueName != nullptr ? pondwick::os::Utf16ToUtf8(valueName) : ""));
    if (it == key->values.end()) {
        return ERROR_FILE_NOT_FOUND;
    }
    const auto& [valueType, bytes] = it->second;
    const bool acceptable =
        (valueType == REG_DWORD || valueType == REG_BINARY) && bytes.size() == sizeof(DWORD);
    if (!acceptable) {
        return ERROR_UNSUPPORTED_TYPE;
    }
    if (type != nullptr) {
        *type = valueType;
    }
    if (data != nullptr) {
        // Returns before writing *dataSize, so a too-small buffer leaves the caller's size as it
        // was.
        if (dataSize == nullptr || *dataSize < bytes.size()) {
            return ERROR_MORE_DATA;
        }
        std::memcpy(data, bytes.data(), bytes.size());
    }
    if (dataSize != nullptr) {
        *dataSize = static_cast<DWORD>(bytes.size());
    }
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    // The predefined root was never allocated, so it must not reach delete.
    if (key == nullptr || key == HKEY_LOCAL_MACHINE) {
        return ERROR_INVALID_HANDLE;
    }
    delete key;
    return ERROR_SUCCESS;
}
