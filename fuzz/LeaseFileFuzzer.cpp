// dnsmasq's lease file holds the host name each device sent with its DHCP request: any device in range
// chooses those bytes. The root service answers RESOLVE with one of them on its reply line, so a name it
// returns is always a plain host name (no space, no control character, nothing past ASCII, 1 to 63 bytes)
// taken whole from the lease of the address asked for, and the reply line stays one line.
#include "FuzzCheck.h"
#include "hostd/Neighbours.h"
#include "service/Text.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

bool IsHostNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

// The fields of a lease line as dnsmasq writes them: separated by spaces (a tab is taken as one too).
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            ++i;
        }
        if (i > start) {
            fields.push_back(line.substr(start, i - start));
        }
    }
    return fields;
}

} // namespace

// The input is the lease file's text. The addresses asked for are the third field of every line (each
// device's own), and two the file may not hold.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view leases(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> lines = Lines(leases);
    std::vector<std::string> asked = {"192.168.137.2", "192.168.137.254"};
    for (const std::string_view line : lines) {
        const std::vector<std::string_view> fields = Fields(line);
        if (fields.size() >= 3 && asked.size() < 64) {
            asked.emplace_back(fields[2]);
        }
    }
    for (const std::string& ip : asked) {
        const auto name = pondwick::hostd::LeaseHostName(leases, ip);
        // The first lease of the address decides.
        std::string_view decider;
        for (const std::string_view line : lines) {
            const std::vector<std::string_view> fields = Fields(line);
            if (fields.size() >= 4 && fields[2] == ip) {
                decider = line;
                break;
            }
        }
        if (!name) {
            continue;
        }
        FUZZ_CHECK(!name->empty() && name->size() <= 63);
        for (const char c : *name) {
            FUZZ_CHECK(IsHostNameByte(c));
        }
        FUZZ_CHECK(name->front() != '-' && *name != "*");
        const std::vector<std::string_view> fields = Fields(decider);
        FUZZ_CHECK(fields.size() >= 4 && fields[3] == *name);
        // The reply the service builds from it: one line, which the program splits into two words.
        const std::string reply = "OK " + *name;
        FUZZ_CHECK(reply.find_first_of("\r\n") == std::string::npos);
        FUZZ_CHECK(pondwick::service::SplitWords(reply).size() == 2);
    }
    return 0;
}
