// What Windows fixes itself: the client limit of its Mobile Hotspot. Only Windows code lives here.
#include "platform/machine/fixed_settings.h"

#include "platform/machine/windows/choice.h"

namespace pondwick::machine {

WString WhyClientLimitIsFixed() {
    if (ActiveMobileHotspotBackend() == nullptr) {
        return {};
    }
    return L"Windows sets how many devices its Mobile Hotspot takes; it cannot be changed here.";
}

} // namespace pondwick::machine
