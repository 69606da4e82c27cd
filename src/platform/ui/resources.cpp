// The program's resource module and look-ups in it. Only portable code lives here.
#include "platform/ui/dialog_template.h"

namespace {
const pondwick::ui::ResourceModule* g_module = nullptr; // window thread only
} // namespace

namespace pondwick::ui {

void SetResourceModule(const ResourceModule* module) {
    g_module = module;
}

const ResourceModule* GetResourceModule() {
    return g_module;
}

const DialogTemplate* FindDialogTemplate(UINT id) {
    if (g_module == nullptr) {
        return nullptr;
    }
    for (const DialogTemplate& dialog : g_module->dialogs) {
        if (dialog.id == id) {
            return &dialog;
        }
    }
    return nullptr;
}

const IconResource* FindIconResource(UINT id) {
    if (g_module == nullptr) {
        return nullptr;
    }
    for (const IconResource& icon : g_module->icons) {
        if (icon.id == id) {
            return &icon;
        }
    }
    return nullptr;
}

} // namespace pondwick::ui

#ifndef _WIN32
// On Windows the program's own module answers these (win32/app.cpp).
HINSTANCE AfxGetResourceHandle() {
    return reinterpret_cast<HINSTANCE>(const_cast<pondwick::ui::ResourceModule*>(g_module));
}

bool AfxLoadString(UINT id, CString& text) {
    text.clear();
    if (g_module == nullptr) {
        return false;
    }
    for (const pondwick::ui::StringResource& entry : g_module->strings) {
        if (entry.id == id) {
            text = entry.text;
            return true;
        }
    }
    return false;
}
#endif
