// The program's own folder and its search path, on POSIX systems. Only POSIX code lives here.
#include "platform/os/codepage.h"
#include "platform/process/process.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

namespace pondwick::process {

WString ProgramFolder() {
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return {};
    }
    std::string path(self, static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    path.resize(slash == 0 ? 1 : slash);
    return pondwick::os::Utf8ToUtf16(path);
}

bool PutFolderFirstOnSearchPath(WStringView folder) {
    if (folder.empty()) {
        return false;
    }
    const std::string first = pondwick::os::Utf16ToUtf8(WString(folder));
    std::string path = first;
    if (const char* current = std::getenv("PATH"); current != nullptr) {
        std::string_view rest = current;
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            const std::string_view entry = rest.substr(0, colon);
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
            if (!entry.empty() && entry != first) {
                path += ':';
                path.append(entry);
            }
        }
    }
    return ::setenv("PATH", path.c_str(), 1) == 0;
}

} // namespace pondwick::process
