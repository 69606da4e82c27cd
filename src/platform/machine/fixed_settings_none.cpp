// Machines whose wireless service takes every setting the window gives it. Only portable code lives here.
#include "platform/machine/fixed_settings.h"

namespace pondwick::machine {

WString WhyClientLimitIsFixed() {
    return {};
}

} // namespace pondwick::machine
