// Menus of the framework as the toolkit's menus. Qt code lives here, and only the framework includes it.
#pragma once

#include "platform/ui/menu.h"

#include <functional>
#include <vector>

class QMenu;

namespace pondwick::ui::detail {

// Adds the items to `menu`: separators, greyed and checked items as the flags say; choosing one calls
// `choose` with its id.
void FillMenu(QMenu& menu, const std::vector<CMenu::Item>& items,
              const std::function<void(UINT_PTR)>& choose);

} // namespace pondwick::ui::detail
