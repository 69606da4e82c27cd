// The program's resources as one module for the window framework.
#pragma once

#include "platform/ui/dialog_template.h"

namespace pondwick::res {

const ui::ResourceModule& Module();

// The application's registry key name. Nothing is stored under it.
inline constexpr WCHAR kRegistryKey[] = TEXT("Marrowby");

} // namespace pondwick::res
