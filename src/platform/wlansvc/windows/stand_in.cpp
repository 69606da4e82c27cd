// On Windows the system's Mobile Hotspot stands in for the hosted network when the machine chose it. Only
// Windows code lives here.
#include "platform/wlansvc/stand_in.h"

#include "platform/machine/windows/choice.h"

namespace pondwick::wlansvc {

Backend* StandInBackend() {
    return machine::MobileHotspotBackend();
}

} // namespace pondwick::wlansvc
