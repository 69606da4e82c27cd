// The default wireless-service backend on POSIX: the simulated service over its Unix-domain socket.
#include "platform/win/errors.h"
#include "platform/wlansvc/backend.h"

namespace pondwick::wlansvc {

namespace {

class Unreachable final : public Backend {
public:
    DWORD Open(NotificationListener*, std::unique_ptr<Session>&) override { return ERROR_SERVICE_NOT_ACTIVE; }
    DWORD TakeFault(std::string_view) override { return ERROR_SUCCESS; }
};

} // namespace

Backend& DefaultBackend() {
    static Unreachable backend;
    return backend;
}

} // namespace pondwick::wlansvc
