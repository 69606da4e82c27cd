// The program's resource module: templates, icons, the string table and the version data.
#include "res/Resources.h"

#include "res/Icons.h"
#include "res/Templates.h"
#include "res/resource.h"

namespace pondwick::res {

namespace {

const ui::StringResource kStrings[] = {
    {IDS_ABOUTBOX, TEXT("&About...")},
    {IDS_DIAGNOSE, TEXT("&Diagnose...")},
};

const ui::VersionResource kVersion = {
    {1, 0, 0, 1},     {1, 0, 0, 1},     TEXT("040904b0"), TEXT("Marrowby"),
    TEXT("Brisleaf"), TEXT("Brisleaf"), TEXT("pondwick"), TEXT("(C) Marrowby. All rights reserved."),
};

} // namespace

const ui::ResourceModule& Module() {
    static const ui::ResourceModule module{DialogTemplates(), Icons(), kStrings, &kVersion};
    return module;
}

} // namespace pondwick::res
