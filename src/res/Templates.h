// The dialog templates of the About box and the main window.
#pragma once

#include "platform/ui/dialog_template.h"

#include <span>

namespace pondwick::res {

std::span<const ui::DialogTemplate> DialogTemplates();

} // namespace pondwick::res
