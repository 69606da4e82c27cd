// The service's group as the current machine tells it. Only POSIX code lives here.
#include "platform/security/service_group.h"

#include "platform/machine/machine.h"
#include "platform/os/codepage.h"

namespace pondwick::security {

bool IsRefusedByServiceGroup(WString& group) {
    std::string name;
    const bool refused = machine::CurrentMachine().IsRefusedByServiceGroup(name);
    group = os::Utf8ToUtf16(name);
    return refused;
}

} // namespace pondwick::security
