// The program's name and icon from its resource module. Only portable code lives here.
#include "platform/tray/program.h"

namespace pondwick::tray {

// Gives null rather than an empty string when the product name is blank, so callers fall back to
// another name; each link in the chain may be missing.
const WCHAR* ProgramDisplayName() {
    const ui::ResourceModule* module = ui::GetResourceModule();
    if (module == nullptr || module->version == nullptr || module->version->productName == nullptr ||
        *module->version->productName == 0) {
        return nullptr;
    }
    return module->version->productName;
}

WString ProgramFileName() {
    const ui::ResourceModule* module = ui::GetResourceModule();
    if (module == nullptr || module->version == nullptr || module->version->originalFilename == nullptr) {
        return {};
    }
    WString name = module->version->originalFilename;
    // Cuts at the last dot only when the dot is not the first character, so "app.exe" gives "app"
    // while ".hidden" keeps its whole name.
    if (const auto dot = name.rfind(WCHAR('.')); dot != WString::npos && dot != 0) {
        name.erase(dot);
    }
    return name;
}

const ui::IconResource* ProgramIcon() {
    const ui::ResourceModule* module = ui::GetResourceModule();
    if (module == nullptr) {
        return nullptr;
    }
    const ui::IconResource* lowest = nullptr;
    // Icons with no sizes are skipped, so a module whose icons all lack sizes gives null like one
    // with no icons.
    for (const ui::IconResource& icon : module->icons) {
        if (!icon.sizes.empty() && (lowest == nullptr || icon.id < lowest->id)) {
            lowest = &icon;
        }
    }
    return lowest;
}

} // namespace pondwick::tray
