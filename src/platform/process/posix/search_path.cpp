// The program's own folder and its search path, on POSIX systems. Only POSIX code lives here.
#include "platform/os/posix/search_path.h"

#include "platform/os/codepage.h"
#include "platform/process/process.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

namespace pondwick::process {

// Resolves the running program through the /proc/self/exe link and keeps everything before the
// last '/'; for example "/usr/bin/tool" gives slash 8 and "/usr/bin", while a failed or empty read
// gives an empty string.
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
    // A program directly under the root has its slash at 0, so keep "/" rather than an empty
    // folder.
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
        // Entries compare byte for byte with the folder, so only an exact copy is dropped;
        // "/opt/x/" still stays when the folder is "/opt/x".
        for (const std::string_view entry : pondwick::os::SplitSearchPath(current)) {
            if (entry != first) {
                path += pondwick::os::kSearchPathSeparator;
                path.append(entry);
            }
        }
    }
    // The third argument 1 overwrites an existing PATH.
    return ::setenv("PATH", path.c_str(), 1) == 0;
}

} // namespace pondwick::process
