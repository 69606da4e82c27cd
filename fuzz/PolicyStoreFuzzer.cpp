// The policy store is a text file an administrator writes by hand. Whatever it holds, the program's reading
// of the sharing policy value must agree with a strict reading of the file's layout: a line the layout does
// not allow is skipped, never half-read into a value.
#include "FuzzCheck.h"
#include "platform/security/registry.h"
#include "platform/win/errors.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

const WCHAR kKey[] = TEXT("SOFTWARE\\Policies\\Microsoft\\Windows\\Network Connections");
const WCHAR kValue[] = TEXT("NC_ShowSharedAccessUI");
constexpr std::string_view kSection =
    "[hkey_local_machine\\software\\policies\\microsoft\\windows\\network connections]";
constexpr std::string_view kValueName = "nc_showsharedaccessui";

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(c | 0x20);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

struct Value {
    DWORD type;
    std::vector<BYTE> bytes;
};

// dword:XXXXXXXX, hex:aa,bb,... (two digits a byte, a trailing comma allowed) or "text".
std::optional<Value> StrictData(std::string_view data) {
    if (data.rfind("dword:", 0) == 0) {
        data.remove_prefix(6);
        if (data.size() != 8) {
            return std::nullopt;
        }
        DWORD value = 0;
        for (const char c : data) {
            if (HexDigit(c) < 0) {
                return std::nullopt;
            }
            value = value << 4 | static_cast<DWORD>(HexDigit(c));
        }
        std::vector<BYTE> bytes(4);
        for (int i = 0; i < 4; ++i) {
            bytes[static_cast<std::size_t>(i)] = static_cast<BYTE>(value >> (8 * i));
        }
        return Value{REG_DWORD, bytes};
    }
    if (data.rfind("hex:", 0) == 0) {
        data.remove_prefix(4);
        std::vector<BYTE> bytes;
        while (!data.empty()) {
            if (data.size() < 2 || HexDigit(data[0]) < 0 || HexDigit(data[1]) < 0) {
                return std::nullopt;
            }
            bytes.push_back(static_cast<BYTE>(HexDigit(data[0]) << 4 | HexDigit(data[1])));
            data.remove_prefix(2);
            if (!data.empty()) {
                if (data[0] != ',') {
                    return std::nullopt;
                }
                data.remove_prefix(1);
            }
        }
        return Value{REG_BINARY, bytes};
    }
    if (data.size() >= 2 && data.front() == '"' && data.back() == '"') {
        return Value{REG_SZ, std::vector<BYTE>(data.begin() + 1, data.end() - 1)};
    }
    return std::nullopt;
}

struct Expected {
    bool keyFound = false;
    std::optional<Value> value; // the last readable assignment in the key's sections
};

Expected ReadStrictly(std::string_view file) {
    Expected expected;
    bool inKey = false;
    while (!file.empty()) {
        const std::size_t end = file.find('\n');
        std::string_view line = file.substr(0, end);
        file.remove_prefix(end == std::string_view::npos ? file.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!line.empty() && line[0] == '[') {
            inKey = Lower(line) == kSection;
            expected.keyFound = expected.keyFound || inKey;
            continue;
        }
        if (!inKey || line.size() < 4 || line[0] != '"') {
            continue;
        }
        const std::size_t close = line.find("\"=", 1);
        if (close == std::string_view::npos || Lower(line.substr(1, close - 1)) != kValueName) {
            continue;
        }
        if (std::optional<Value> value = StrictData(line.substr(close + 2))) {
            expected.value = std::move(value);
        }
    }
    return expected;
}

// One folder for this process, named at random so that parallel runs keep apart.
const std::filesystem::path& StoreFile() {
    static const std::filesystem::path file = [] {
        std::random_device device;
        const std::filesystem::path root =
            std::filesystem::temp_directory_path() / ("pondwick-policy-fuzz-" + std::to_string(device()));
        std::filesystem::create_directories(root / "etc/pondwick");
        std::ofstream(root / "etc/pondwick/policy.reg").close();
        ::setenv("PONDWICK_POLICY_ROOT", root.c_str(), 1);
        static const std::filesystem::path removeAtExit = root;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removeAtExit, ignored);
        });
        return root / "etc/pondwick/policy.reg";
    }();
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    {
        // Rewritten in place and then cut to length: truncating to nothing before each write makes some file
        // systems flush the file to disk on close, which would cost far more than the parsing under test.
        std::fstream out(StoreFile(), std::ios::binary | std::ios::in | std::ios::out);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
        FUZZ_CHECK(out.good());
    }
    std::filesystem::resize_file(StoreFile(), file.size());
    const Expected expected = ReadStrictly(file);

    HKEY key = nullptr;
    const LONG open = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key);
    if (!expected.keyFound) {
        FUZZ_CHECK(open == ERROR_FILE_NOT_FOUND);
        return 0;
    }
    FUZZ_CHECK(open == ERROR_SUCCESS);

    // Measuring first, as a careful caller does, then reading into a buffer one byte short and one that fits.
    DWORD type = 0;
    DWORD needed = 0;
    const LONG measure = RegGetValueW(key, nullptr, kValue, RRF_RT_DWORD, &type, nullptr, &needed);
    if (!expected.value) {
        FUZZ_CHECK(measure == ERROR_FILE_NOT_FOUND);
    } else if (expected.value->type == REG_SZ || expected.value->bytes.size() != sizeof(DWORD)) {
        FUZZ_CHECK(measure == ERROR_UNSUPPORTED_TYPE);
    } else {
        FUZZ_CHECK(measure == ERROR_SUCCESS);
        FUZZ_CHECK(type == expected.value->type);
        FUZZ_CHECK(needed == sizeof(DWORD));

        BYTE small[3] = {0xA5, 0xA5, 0xA5};
        DWORD smallSize = sizeof small;
        FUZZ_CHECK(RegGetValueW(key, nullptr, kValue, RRF_RT_DWORD, nullptr, small, &smallSize) ==
                   ERROR_MORE_DATA);
        FUZZ_CHECK(small[0] == 0xA5 && small[1] == 0xA5 && small[2] == 0xA5);

        DWORD value = 0;
        DWORD valueSize = sizeof value;
        FUZZ_CHECK(RegGetValueW(key, nullptr, kValue, RRF_RT_DWORD, nullptr, &value, &valueSize) ==
                   ERROR_SUCCESS);
        FUZZ_CHECK(valueSize == sizeof value);
        FUZZ_CHECK(std::equal(expected.value->bytes.begin(), expected.value->bytes.end(),
                              reinterpret_cast<const BYTE*>(&value)));
    }
    FUZZ_CHECK(RegCloseKey(key) == ERROR_SUCCESS);
    return 0;
}
