// Dialog templates, icons, strings and version data as a program ships them, and where the framework finds
// them. Only portable code lives here.
#pragma once

#include "platform/ui/types.h"

#include <cstdint>
#include <span>

namespace pondwick::ui {

enum class ControlKind { Static, Edit, Button, ComboBox, UpDown, Link, ListView };

// One control of a template. Positions and sizes are in dialog units; styles exclude WS_CHILD and
// WS_VISIBLE, which every control has.
struct ControlTemplate {
    int id;
    ControlKind kind;
    const WCHAR* text;
    short x;
    short y;
    short cx;
    short cy;
    DWORD style;
    UINT iconId = 0;                       // the icon a static with SS_ICON shows
    const WCHAR* accessibleName = nullptr; // for controls with no text of their own
};

struct DialogTemplate {
    UINT id;
    const WCHAR* caption;
    short x;
    short y;
    short cx;
    short cy;
    DWORD style;
    DWORD exStyle;
    const WCHAR* fontFace;
    WORD pointSize;
    std::span<const ControlTemplate> controls;
};

// An icon is drawn on request at each size it ships in: `draw` fills size * size pixels, rows top down, as
// 32-bit non-premultiplied ARGB.
struct IconResource {
    UINT id;
    std::span<const int> sizes;
    void (*draw)(int size, std::uint32_t* pixels);
};

struct StringResource {
    UINT id;
    const WCHAR* text;
};

struct VersionResource {
    WORD fileVersion[4];
    WORD productVersion[4];
    const WCHAR* translation; // language and code page, "040904b0"
    const WCHAR* companyName;
    const WCHAR* fileDescription;
    const WCHAR* productName;
    const WCHAR* originalFilename;
    const WCHAR* legalCopyright;
};

struct ResourceModule {
    std::span<const DialogTemplate> dialogs;
    std::span<const IconResource> icons;
    std::span<const StringResource> strings;
    const VersionResource* version;
};

// The module that LoadIconW, AfxLoadString and the dialogs read from. Window thread only; the module must
// outlive its use.
void SetResourceModule(const ResourceModule* module);
const ResourceModule* GetResourceModule();

const DialogTemplate* FindDialogTemplate(UINT id);
const IconResource* FindIconResource(UINT id);

} // namespace pondwick::ui

HINSTANCE AfxGetResourceHandle();
// The icon with every size it ships in. Null when the module has no such icon. Handles live as long as the
// process, as loaded icons do; loading the same icon twice gives the same handle.
HICON LoadIconW(HINSTANCE instance, UINT id);
// The icon at the shipped size nearest to cx by cy (only IMAGE_ICON is supported). Same lifetime as above.
HICON LoadImageW(HINSTANCE instance, UINT id, UINT type, int cx, int cy, UINT flags);
// The string, or false (and `text` emptied) when the module has none with that id.
bool AfxLoadString(UINT id, CString& text);
