// The simulated environment's wireless service on Windows: hosted inside the program, its settings kept in
// the simulated environment's folder.
#include "platform/wlansvc/backend.h"
#include "sim/common/SimPaths.h"
#include "sim/wlan/InProcessBackend.h"

namespace pondwick::wlansvc {

Backend& DefaultBackend() {
    // Made on first use; the backend goes before the service it serves.
    static sim::WlanService service([] {
        const std::string dir = sim::SimDirectory();
        return dir.empty() ? std::string{} : dir + "\\hostednetwork.state";
    }());
    static sim::InProcessBackend backend(service);
    return backend;
}

} // namespace pondwick::wlansvc
