// The program's icons, drawn in code at each size they ship in.
#pragma once

#include "platform/ui/dialog_template.h"

#include <cstdint>
#include <span>

namespace pondwick::res {

std::span<const ui::IconResource> Icons();

// Icon 128: a radio mast sending waves on a blue tile. Fills size * size ARGB pixels.
void DrawApplicationIcon(int size, std::uint32_t* pixels);
// Icon 137: a circular arrow (refresh).
void DrawRefreshIcon(int size, std::uint32_t* pixels);

} // namespace pondwick::res
