/*
 * Binds each action to the devices library's function for that role, in the struct's field order.
 */
#include "extras/DeviceActions.h"

namespace pondwick::extras {

DeviceActions DeviceActions::Machine() {
    return {devices::Supports, devices::WhyUnsupported, devices::QueryUsage,  devices::Kick,
            devices::Block,    devices::Unblock,        devices::QueryBlocked};
}

} // namespace pondwick::extras
