// The status record as Windows lays it out, and a peer count that record cannot hold.
#include "HostedNetworkFixture.h"
#include "RecordingSink.h"
#include "platform/win/errors.h"
#include "wlan/WlanHostedNetwork.h"

#include <cstring>
#include <functional>
#include <memory>

namespace {

// Copies four bytes from any offset instead of casting the pointer, so a field is read wherever
// the record puts it, whatever its alignment and without going through the struct declaration.
DWORD DwordAt(const BYTE* record, std::size_t offset) {
    DWORD value = 0;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

// Read by the documented x64 byte offsets, not through our declaration, so that a field missing from it (as
// the PHY type once was) shows as every later field read from the wrong place.
TEST_F(HostedNetworkTest, TheStatusRecordIsLaidOutAsTheSystemLaysItOut) {
    // Brings the in-process service to an active network with two peers, then reads the service's
    // own status as the reference the raw record is compared with.
    ASSERT_EQ(m_service.InitSettings(), 0u);
    ASSERT_EQ(m_service.StartUsing(), 0u);
    ASSERT_EQ(Join("02:00:00:00:00:0A"), 0u);
    ASSERT_EQ(Join("02:00:00:00:00:0B"), 0u);
    pondwick::wlansvc::ServiceStatus expected;
    ASSERT_EQ(m_service.QueryStatus(expected), 0u);
    ASSERT_EQ(expected.peers.size(), 2u);

    HANDLE client = nullptr;
    DWORD version = 0;
    ASSERT_EQ(WlanOpenHandle(WLAN_API_VERSION_2_0, nullptr, &version, &client), 0u);
    WLAN_HOSTED_NETWORK_STATUS* status = nullptr;
    ASSERT_EQ(WlanHostedNetworkQueryStatus(client, &status, nullptr), 0u);
    ASSERT_NE(status, nullptr);
    const auto* record = reinterpret_cast<const BYTE*>(status);
    EXPECT_EQ(DwordAt(record, 0), static_cast<DWORD>(wlan_hosted_network_active));
    // The 16-byte GUID follows the 4-byte state, so it spans bytes 4 to 19 and the six-byte BSSID
    // starts at 20.
    GUID device{};
    std::memcpy(&device, record + 4, sizeof device);
    EXPECT_TRUE(IsEqualGUID(device, expected.ipDeviceId));
    EXPECT_EQ(std::memcmp(record + 20, expected.bssid, 6), 0);
    // The BSSID ends at 26, and the next DWORD is padded up to 28; that slot holds the PHY type,
    // so without it the frequency expected at 32 would be found here instead.
    EXPECT_EQ(DwordAt(record, 28), static_cast<DWORD>(dot11_phy_type_unknown));
    EXPECT_EQ(DwordAt(record, 32), expected.channelFrequency);
    EXPECT_NE(expected.channelFrequency, 0u);
    // The peer count at 36 must equal the two peers joined above.
    EXPECT_EQ(DwordAt(record, 36), 2u);
    for (std::size_t i = 0; i < expected.peers.size(); ++i) {
        SCOPED_TRACE(i);
        // Peers start at 40 and take 12 bytes each: six of MAC, two of padding, then the auth
        // state at 8. So the second peer begins at 52 and its state sits at 60.
        const BYTE* peer = record + 40 + 12 * i;
        EXPECT_EQ(std::memcmp(peer, expected.peers[i].mac, 6), 0);
        EXPECT_EQ(DwordAt(peer, 8), static_cast<DWORD>(wlan_hosted_network_peer_state_authenticated));
    }
    // The record was allocated by the WLAN API, so it goes back through WlanFreeMemory.
    WlanFreeMemory(status);
    EXPECT_EQ(WlanCloseHandle(client, nullptr), 0u);
}

// Passes every call to the in-process service, and lets the test change the status it answers.
class StatusRewritingBackend final : public pondwick::wlansvc::Backend {
public:
    using Rewrite = std::function<void(pondwick::wlansvc::ServiceStatus&)>;
    // Sessions this backend opens hold a reference to its m_rewrite, so the backend must outlive
    // every session it hands out.
    StatusRewritingBackend(pondwick::wlansvc::Backend& inner, Rewrite rewrite)
        : m_inner(inner), m_rewrite(std::move(rewrite)) {}

    // Only a successful inner open is wrapped; on failure the caller's session is left as it was
    // and the inner error is returned unchanged.
    DWORD Open(pondwick::wlansvc::NotificationListener* listener,
               std::unique_ptr<pondwick::wlansvc::Session>& session) override {
        std::unique_ptr<pondwick::wlansvc::Session> inner;
        const DWORD error = m_inner.Open(listener, inner);
        if (error == 0) {
            session = std::make_unique<Rewriting>(std::move(inner), m_rewrite);
        }
        return error;
    }
    // Forwarded so that faults armed on the in-process service still fire through the wrapper.
    DWORD TakeFault(std::string_view call) override { return m_inner.TakeFault(call); }

private:
    struct Rewriting final : pondwick::wlansvc::Session {
        Rewriting(std::unique_ptr<pondwick::wlansvc::Session> inner, const Rewrite& rewrite)
            : m_session(std::move(inner)), m_rewrite(rewrite) {}
        DWORD RegisterNotification(DWORD source) override { return m_session->RegisterNotification(source); }
        DWORD InitSettings() override { return m_session->InitSettings(); }
        DWORD QueryProperty(DWORD opcode, std::vector<BYTE>& data, DWORD& valueType) override {
            return m_session->QueryProperty(opcode, data, valueType);
        }
        DWORD SetProperty(DWORD opcode, const std::vector<BYTE>& data) override {
            return m_session->SetProperty(opcode, data);
        }
        // The rewrite runs only after a successful query, so an injected failure comes back
        // unaltered.
        DWORD QueryStatus(pondwick::wlansvc::ServiceStatus& status) override {
            const DWORD error = m_session->QueryStatus(status);
            if (error == 0) {
                m_rewrite(status);
            }
            return error;
        }
        DWORD QuerySecondaryKey(pondwick::wlansvc::SecondaryKey& key) override {
            return m_session->QuerySecondaryKey(key);
        }
        DWORD SetSecondaryKey(const pondwick::wlansvc::SecondaryKey& key) override {
            return m_session->SetSecondaryKey(key);
        }
        DWORD StartUsing() override { return m_session->StartUsing(); }
        DWORD StopUsing() override { return m_session->StopUsing(); }
        DWORD ForceStop() override { return m_session->ForceStop(); }
        void Close() override { m_session->Close(); }

        std::unique_ptr<pondwick::wlansvc::Session> m_session;
        const Rewrite& m_rewrite;
    };

    pondwick::wlansvc::Backend& m_inner;
    const Rewrite m_rewrite;
};

// Misread, a count is a channel frequency or a MAC address: thousands of peers past the end of the service's
// buffer. No count is believed beyond what the hosted network admits.
TEST_F(HostedNetworkTest, APeerCountBeyondTheNetworksMaximumIsNotWalkedPast) {
    // Each case gives how many peers the service claims and how many the manager should list:
    // exactly the maximum, one over and fifty over, all capped at the maximum.
    static const struct {
        std::size_t peers;
        std::size_t listed;
    } kCases[] = {
        {kMaxHostedNetworkPeers, kMaxHostedNetworkPeers},
        {kMaxHostedNetworkPeers + 1, kMaxHostedNetworkPeers},
        {kMaxHostedNetworkPeers + 50, kMaxHostedNetworkPeers},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.peers);
        StatusRewritingBackend backend(m_backend, [&](pondwick::wlansvc::ServiceStatus& status) {
            status.state = wlan_hosted_network_active;
            status.peers.clear();
            // Bytes 4 and 5 of each MAC hold the high and low bytes of i, so i = 300 gives
            // 02-00-00-00-01-2C and peers stay distinct while i is below 65536.
            for (std::size_t i = 0; i < c.peers; ++i) {
                pondwick::wlansvc::PeerStatus peer{
                    {0x02, 0, 0, 0, static_cast<BYTE>(i >> 8), static_cast<BYTE>(i)},
                    wlan_hosted_network_peer_state_authenticated};
                status.peers.push_back(peer);
            }
        });
        // The manager lives in its own block, so it is destroyed and its session closed before the
        // backend is swapped back and then destroyed at the end of the iteration.
        pondwick::wlansvc::SetBackendForTesting(&backend);
        {
            CWlanHostedNetwork manager;
            ASSERT_EQ(manager.Open(), S_OK);
            RecordingSink sink;
            ASSERT_EQ(manager.AttachSink(&sink), S_OK);
            // The calls are read at once, without waiting: attaching to an active network is
            // expected to have reported every listed peer as joined by the time AttachSink
            // returns.
            const std::vector<std::string> calls = sink.Calls();
            ASSERT_EQ(calls.size(), c.listed);
            EXPECT_EQ(calls.front(), "joined 02-00-00-00-00-00");
            EXPECT_EQ(calls.back(), "joined 02-00-00-00-00-63"); // the hundredth, in the service's order
            manager.DetachSink();
        }
        pondwick::wlansvc::SetBackendForTesting(&m_backend);
    }
}

} // namespace
