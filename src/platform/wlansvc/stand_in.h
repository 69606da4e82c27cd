// What may carry the hosted-network calls in place of the platform's default backend, defined once per
// platform: the facility's own, not the program's. Only portable declarations live here.
#pragma once

namespace pondwick::wlansvc {

class Backend;

// The backend that stands in for the default one, or null when the default serves. May block on its first
// call while the platform finds out what it has.
Backend* StandInBackend();

} // namespace pondwick::wlansvc
