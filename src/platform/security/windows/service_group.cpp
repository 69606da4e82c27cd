// Windows has no hotspot service of ours: the system's own decides by administrator rights, which the
// program checks by itself. Only Windows code lives here.
#include "platform/security/service_group.h"

namespace pondwick::security {

bool IsRefusedByServiceGroup(WString& group) {
    group.clear();
    return false;
}

} // namespace pondwick::security
