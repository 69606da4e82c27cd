// Root has a configuration, a simulated machine and a default key of its own: started with sudo, the window
// shows none of the user's, and with the real machine it passes the service's group check by being root.
// Nothing of that is wrong, but a person who did not mean it would not notice, so it is said once.
#include "app/RootNotice.h"

#include <unistd.h>

namespace pondwick::app {

void TellWhatRootGets(std::FILE* err) {
    if (geteuid() != 0) {
        return;
    }
    std::fputs(
        "pondwick: running as root: the window uses root's own settings, key and simulated machine, not\n"
        "your user's, and drives the real machine's service with root's rights; run it as your own user\n"
        "unless that is what you want.\n",
        err);
    std::fflush(err);
}

} // namespace pondwick::app
