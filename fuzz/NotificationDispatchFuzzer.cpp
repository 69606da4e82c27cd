// The hosted network manager takes the wireless service's notifications as the client library hands them
// over: any source, any code, any data size, any bytes. Whatever they hold, a record whose size does not fit
// its code changes nothing, and the sink hears a story that holds together: each station that leaves is one
// that joined and has not left yet, stations leave before the network is reported stopped, and the state and
// table a later sink is told about are the ones the records described.
#include "FuzzCheck.h"
#include "core/WlanStation.h"
#include "platform/wlansvc/backend.h"
#include "sim/wlan/InProcessBackend.h"
#include "sim/wlan/WlanService.h"
#include "wlan/HostedNetworkNotificationSink.h"
#include "wlan/WlanHostedNetwork.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Mac = std::array<BYTE, 6>;

Mac MacOf(const CWlanStation* station) {
    Mac mac;
    std::memcpy(mac.data(), station->m_MacAddress, mac.size());
    return mac;
}

std::string Describe(const char* what, const Mac& mac) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text = what;
    for (const BYTE byte : mac) {
        text += ' ';
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

// Records every call, and checks on the spot that a station which leaves is the earliest joined one with its
// address that is still there: the one the manager's table holds first.
class CheckingSink final : public CHostedNetworkNotificationSink {
public:
    void NotifyNetworkStarted() override { m_calls.push_back("started"); }
    void NotifyNetworkStopped() override { m_calls.push_back("stopped"); }
    void NotifyNetworkUnavailable() override { m_calls.push_back("unavailable"); }
    void NotifyNetworkAvailable() override { m_calls.push_back("available"); }
    void NotifyStationJoined(CWlanStation* station) override {
        FUZZ_CHECK(station != nullptr);
        m_calls.push_back(Describe("joined", MacOf(station)));
        m_present.push_back(station);
        m_joinedOrder.push_back(station);
    }
    void NotifyStationLeft(CWlanStation* station) override {
        FUZZ_CHECK(station != nullptr);
        const Mac mac = MacOf(station);
        m_calls.push_back(Describe("left", mac));
        std::size_t i = 0;
        while (i < m_present.size() && m_present[i] != station) {
            ++i;
        }
        if (i == m_present.size()) {
            // A sink registered while the network is not running is not told the table, so it may hear
            // of stations it never saw join; one that was told everything may not.
            FUZZ_CHECK(!m_knowsTable);
            return;
        }
        for (std::size_t earlier = 0; earlier < i; ++earlier) {
            FUZZ_CHECK(MacOf(m_present[earlier]) != mac);
        }
        m_present.erase(m_present.begin() + static_cast<std::ptrdiff_t>(i));
    }

    bool m_knowsTable = true; // registered when the table was empty or while the network ran
    std::vector<std::string> m_calls;
    std::vector<const CWlanStation*> m_present;     // joined and not left, in join order
    std::vector<const CWlanStation*> m_joinedOrder; // every join, for the replay check
};

// What the records mean, read from their contract alone: the state, the table and the calls a sink hears.
struct Model {
    DWORD state = wlan_hosted_network_idle; // a fresh service's network is allowed and not started
    std::vector<Mac> stations;
    bool listening = false; // whether a sink is registered
    std::vector<std::string> calls;

    void Say(std::string call) {
        if (listening) {
            calls.push_back(std::move(call));
        }
    }

    // What a sink hears on registering: the state, and the table while the network runs.
    std::vector<std::string> Told() const {
        std::vector<std::string> told;
        if (state == wlan_hosted_network_unavailable) {
            told.push_back("unavailable");
        } else if (state == wlan_hosted_network_active) {
            for (const Mac& mac : stations) {
                told.push_back(Describe("joined", mac));
            }
        }
        return told;
    }

    void Register() {
        listening = true;
        for (std::string& call : Told()) {
            calls.push_back(std::move(call));
        }
    }

    void Stop() {
        for (const Mac& mac : stations) {
            Say(Describe("left", mac));
        }
        stations.clear();
        Say("stopped");
        state = wlan_hosted_network_idle;
    }

    void Apply(DWORD source, DWORD code, const std::vector<BYTE>& data) {
        if (source != WLAN_NOTIFICATION_SOURCE_HNWK) {
            return;
        }
        if (code == wlan_hosted_network_state_change && data.size() == 12) {
            DWORD oldState = 0;
            DWORD newState = 0;
            std::memcpy(&oldState, data.data(), 4);
            std::memcpy(&newState, data.data() + 4, 4);
            if (newState == wlan_hosted_network_unavailable) {
                if (oldState == wlan_hosted_network_active) {
                    Stop();
                }
                Say("unavailable");
                state = wlan_hosted_network_unavailable;
            } else if (newState == wlan_hosted_network_idle) {
                if (oldState == wlan_hosted_network_active) {
                    Stop();
                } else {
                    Say("available");
                    state = wlan_hosted_network_idle;
                }
            } else if (newState == wlan_hosted_network_active) {
                Say("started");
                state = wlan_hosted_network_active;
            }
        } else if (code == wlan_hosted_network_peer_state_change && data.size() == 28) {
            // The new state follows the old one: a 6-byte address, 2 bytes of padding, the authentication.
            Mac mac;
            std::memcpy(mac.data(), data.data() + 12, mac.size());
            DWORD auth = 0;
            std::memcpy(&auth, data.data() + 20, 4);
            if (auth == wlan_hosted_network_peer_state_authenticated) {
                stations.push_back(mac);
                Say(Describe("joined", mac));
            } else if (auth == wlan_hosted_network_peer_state_invalid) {
                for (auto it = stations.begin(); it != stations.end(); ++it) {
                    if (*it == mac) {
                        stations.erase(it);
                        Say(Describe("left", mac));
                        break;
                    }
                }
            }
        }
    }
};

template <typename T>
T Take(std::string_view& input) {
    T value = 0;
    const std::size_t n = std::min(sizeof value, input.size());
    // An empty input may come with no buffer at all, which memcpy must not be given even for no bytes.
    if (n != 0) {
        std::memcpy(&value, input.data(), n);
        input.remove_prefix(n);
    }
    return value;
}

} // namespace

// The input: a flags byte, then records of a 4-byte source, a 4-byte code, a 2-byte data size (all
// little-endian) and the data; the last record keeps the bytes that remain when there are fewer than its size
// says. Bit 0 of the flags registers a sink before the first record; the other bits, when not zero, give the
// record before which the sink is unregistered, or registered when it was not.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(bytes), size);
    const auto flags = Take<std::uint8_t>(input);
    bool registered = (flags & 1) != 0;
    const int toggleAt = flags >> 1;

    pondwick::sim::WlanService service;
    pondwick::sim::InProcessBackend backend(service);
    pondwick::wlansvc::SetBackendForTesting(&backend);
    {
        CWlanHostedNetwork manager;
        FUZZ_CHECK(manager.Open() == S_OK);
        CheckingSink sink;
        Model model;
        if (registered) {
            FUZZ_CHECK(manager.AttachSink(&sink) == S_OK);
            model.Register();
        }

        // A long input of records only repeats what a short one reaches.
        for (int record = 0; !input.empty() && record < 64; ++record) {
            if (record == toggleAt && toggleAt != 0) {
                if (registered) {
                    manager.DetachSink();
                    model.listening = false;
                } else {
                    sink.m_knowsTable = model.stations.empty() || model.state == wlan_hosted_network_active;
                    FUZZ_CHECK(manager.AttachSink(&sink) == S_OK);
                    model.Register();
                }
                registered = !registered;
            }
            const auto source = Take<std::uint32_t>(input);
            const auto code = Take<std::uint32_t>(input);
            const std::size_t declared = Take<std::uint16_t>(input);
            const std::size_t dataSize = std::min(declared, input.size());
            // A buffer of exactly the record's size, and no buffer for no data, as the client library
            // delivers them: the sanitizers see a read past the record.
            std::vector<BYTE> data(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(dataSize));
            input.remove_prefix(dataSize);
            WLAN_NOTIFICATION_DATA notification{source, code, static_cast<DWORD>(data.size()),
                                                data.empty() ? nullptr : data.data()};
            CWlanHostedNetwork::OnWlanNotification(&notification, &manager);
            model.Apply(source, code, data);
        }
        manager.DetachSink();
        FUZZ_CHECK(sink.m_calls == model.calls);

        bool started = false;
        FUZZ_CHECK(manager.QueryStarted(started) == S_OK);
        FUZZ_CHECK(started == (model.state == wlan_hosted_network_active));

        // A sink registered now hears the state and table the records left.
        CheckingSink probe;
        FUZZ_CHECK(manager.AttachSink(&probe) == S_OK);
        FUZZ_CHECK(probe.m_calls == model.Told());
        if (registered && sink.m_knowsTable && model.state == wlan_hosted_network_active) {
            FUZZ_CHECK(probe.m_joinedOrder == sink.m_present); // the very station objects, in order
        }
        manager.DetachSink();
    }
    pondwick::wlansvc::SetBackendForTesting(nullptr);
    return 0;
}
