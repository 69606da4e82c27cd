// The resource script (.rc) of the Windows program, from the framework's resource module.
#pragma once

#include "platform/ui/dialog_template.h"

#include <string>
#include <vector>

namespace pondwick::win32res {

struct IconFile {
    UINT id;
    std::string path;
};

// Dialog templates, icons (by the files given), the string table, the manifest (by its path) and the version
// resource, with every number written out, so that the script needs no header.
std::string WriteResourceScript(const ui::ResourceModule& module, const std::vector<IconFile>& icons,
                                const std::string& manifestPath);

// A text as a resource compiler's string literal.
std::string Quote(const WCHAR* text);

} // namespace pondwick::win32res
