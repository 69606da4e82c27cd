// The simulated machine's sharing backend over the shared state file.
#include "sim/sharing/SimSharingBackend.h"

#include "platform/os/codepage.h"
#include "sim/common/SimPaths.h"
#include "sim/sharing/SharingStore.h"

#include <algorithm>

namespace pondwick::sim {

namespace {

using sharing::SharingSide;

// Limits how far the second-pass fault can move the number of connections, in either direction.
constexpr std::int64_t kMaxSkew = 1000;

// Takes the first fault that matches, using it up when it was armed once.
bool TakeFault(SharingState& state, std::string_view call, const GUID* connection, SimFault* taken,
               bool* changed) {
    // A fault bound to a connection matches only a call about that same connection. A call with no
    // connection skips such faults, while unbound faults match any call with their name.
    for (auto it = state.faults.begin(); it != state.faults.end(); ++it) {
        if (it->call != call) {
            continue;
        }
        if (it->connection && (connection == nullptr || *it->connection != *connection)) {
            continue;
        }
        *taken = *it;
        if (it->once) {
            // Erasing marks the state as changed, so Transact writes back the shorter fault list
            // and the fault fires only once, across all processes.
            state.faults.erase(it);
            *changed = true;
        }
        return true;
    }
    return false;
}

// Connections that exist only on a skewed pass; nothing can be read from them.
GUID PhantomGuid(std::size_t n) {
    // The low sixteen bits of n go into the last two bytes, so every skew up to kMaxSkew gets
    // distinct GUIDs.
    return GUID{0xFFFFFFFF, 0, 0, {0, 0, 0, 0, 0, 0, static_cast<BYTE>(n >> 8), static_cast<BYTE>(n)}};
}

class SimSharingBackend final : public sharing::SharingBackend {
public:
    // Looks for a fault named after call. A failure of the state file takes precedence over a
    // fault's code, and with no matching fault the result is S_OK. The fault's code is returned as
    // it stands.
    HRESULT CheckCall(sharing::SharingCall call, const GUID* connection) override {
        HRESULT result = S_OK;
        const HRESULT hr = Store().Transact([&](SharingState& state) {
            bool changed = false;
            SimFault fault;
            if (TakeFault(state, sharing::SharingCallName(call), connection, &fault, &changed)) {
                result = fault.code;
            }
            return changed;
        });
        return FAILED(hr) ? hr : result;
    }

    HRESULT QueryInstalled(bool* installed) override {
        return Store().Transact([&](SharingState& state) {
            bool changed = false;
            SimFault fault;
            *installed = !TakeFault(state, kNotInstalledFault, nullptr, &fault, &changed);
            return changed;
        });
    }

    HRESULT ListConnections(sharing::EnumerationPass pass, std::vector<GUID>* connections) override {
        return Store().Transact([&](SharingState& state) {
            connections->clear();
            for (const SimConnection& c : state.connections) {
                connections->push_back(c.guid);
            }
            bool changed = false;
            SimFault fault;
            // Only a Later pass is skewed. Six connections with code 3 give nine GUIDs, the last
            // three of them phantoms. Code -10 trims all six and gives an empty list, never a
            // negative size.
            if (pass == sharing::EnumerationPass::Later &&
                TakeFault(state, kSecondPassFault, nullptr, &fault, &changed)) {
                // Bounded, so that a hand-edited state cannot make a pass without end.
                const std::int64_t skew = std::clamp<std::int64_t>(fault.code, -kMaxSkew, kMaxSkew);
                if (skew >= 0) {
                    for (std::int64_t i = 0; i < skew; ++i) {
                        connections->push_back(PhantomGuid(static_cast<std::size_t>(i)));
                    }
                } else {
                    const std::size_t fewer = std::min(connections->size(), static_cast<std::size_t>(-skew));
                    connections->resize(connections->size() - fewer);
                }
            }
            return changed;
        });
    }

    // Reads under the lock, but change returns false, so nothing is written unless the file did
    // not exist yet. Names are converted from the stored UTF-8 to UTF-16.
    HRESULT ReadConnection(REFGUID connection, sharing::ConnectionRecord* record) override {
        bool found = false;
        const HRESULT hr = Store().Transact([&](SharingState& state) {
            for (const SimConnection& c : state.connections) {
                // There is no break, so if two connections share a GUID, the later one's fields
                // are kept.
                if (c.guid == connection) {
                    found = true;
                    record->guid = c.guid;
                    record->name = os::Utf8ToUtf16(c.name);
                    record->deviceName = os::Utf8ToUtf16(c.deviceName);
                    record->status = c.status;
                    record->mediaType = c.media;
                    record->characteristics = c.characteristics;
                    record->sharing = c.sharing;
                }
            }
            return false;
        });
        if (FAILED(hr)) {
            return hr;
        }
        return found ? S_OK : HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    }

    // If another connection already holds the same side, other than Off, the result is kSideTaken;
    // Off never conflicts. For example, with Ethernet public, setting Broadband to public returns
    // kSideTaken and changes nothing.
    HRESULT SetSharing(REFGUID connection, SharingSide side) override {
        HRESULT result = S_OK;
        const HRESULT hr = Store().Transact([&](SharingState& state) {
            SimConnection* target = nullptr;
            for (SimConnection& c : state.connections) {
                if (c.guid == connection) {
                    target = &c;
                } else if (side != SharingSide::Off && c.sharing == side) {
                    result = kSideTaken;
                }
            }
            // An unknown GUID replaces any earlier result with ERROR_NOT_FOUND.
            if (target == nullptr) {
                result = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
            }
            // A failed result stops the check before target is used. Setting the side a connection
            // already has returns S_OK without a write.
            if (FAILED(result) || target->sharing == side) {
                return false;
            }
            target->sharing = side;
            return true;
        });
        return FAILED(hr) ? hr : result;
    }

private:
    // A new store over SimDirectory() is made on each call, so every call rereads the file and
    // nothing is cached between calls.
    static SharingStore Store() { return SharingStore(SimDirectory()); }
};

} // namespace

std::unique_ptr<sharing::SharingBackend> CreateSimSharingBackend() {
    return std::make_unique<SimSharingBackend>();
}

} // namespace pondwick::sim
