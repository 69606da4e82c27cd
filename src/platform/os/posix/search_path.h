// The folders of a program search path, as the PATH variable lists them. Only POSIX code lives here.
#pragma once

#include <string_view>
#include <vector>

namespace pondwick::os {

// The separator between the folders of PATH.
inline constexpr char kSearchPathSeparator = ':';

// The folders that `path` lists, in order. Empty entries are left out: taken literally they would mean the
// current folder, which a search must never use by accident. The views point into `path`.
inline std::vector<std::string_view> SplitSearchPath(std::string_view path) {
    std::vector<std::string_view> folders;
    while (!path.empty()) {
        const std::size_t separator = path.find(kSearchPathSeparator);
        const std::string_view folder = path.substr(0, separator);
        path = separator == std::string_view::npos ? std::string_view() : path.substr(separator + 1);
        if (!folder.empty()) {
            folders.push_back(folder);
        }
    }
    return folders;
}

} // namespace pondwick::os
