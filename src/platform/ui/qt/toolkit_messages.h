// What of the toolkit's own messages reaches the person running the program.
#pragma once

namespace pondwick::ui::detail {

// Installed before the application object, which is where the toolkit first speaks. Messages go on to the
// handler in force before, except the few that only tell of the toolkit's own fallbacks.
void FilterToolkitMessages();

} // namespace pondwick::ui::detail
