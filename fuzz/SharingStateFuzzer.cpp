// The simulated sharing service's state file lives in the user's folder, where anything may have written
// it. A text the reader accepts must come back unchanged through writing and reading again, so that the
// service never turns one machine into another across a restart; a text it refuses must say where.
#include "FuzzCheck.h"
#include "sim/sharing/SharingState.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    pondwick::sim::SharingState state;
    std::string error;
    if (!pondwick::sim::ParseState(text, &state, &error)) {
        FUZZ_CHECK(error == "empty" || error.rfind("line ", 0) == 0);
        return 0;
    }
    const std::string written = pondwick::sim::SerializeState(state);
    pondwick::sim::SharingState again;
    std::string againError;
    FUZZ_CHECK(pondwick::sim::ParseState(written, &again, &againError));
    FUZZ_CHECK(again.connections.size() == state.connections.size());
    FUZZ_CHECK(again.faults.size() == state.faults.size());
    for (std::size_t i = 0; i < state.connections.size(); ++i) {
        const pondwick::sim::SimConnection& a = state.connections[i];
        const pondwick::sim::SimConnection& b = again.connections[i];
        FUZZ_CHECK(a.guid == b.guid && a.name == b.name && a.deviceName == b.deviceName);
        FUZZ_CHECK(a.media == b.media && a.status == b.status && a.characteristics == b.characteristics);
        FUZZ_CHECK(a.sharing == b.sharing);
        // The lookup the control command makes by name finds a connection of that name.
        const pondwick::sim::SimConnection* found = pondwick::sim::FindConnection(state, a.name);
        FUZZ_CHECK(found != nullptr);
    }
    for (std::size_t i = 0; i < state.faults.size(); ++i) {
        const pondwick::sim::SimFault& a = state.faults[i];
        const pondwick::sim::SimFault& b = again.faults[i];
        FUZZ_CHECK(a.call == b.call && a.connection == b.connection && a.code == b.code && a.once == b.once);
    }
    FUZZ_CHECK(pondwick::sim::SerializeState(again) == written);
    return 0;
}
