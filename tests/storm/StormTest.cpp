// A storm of hosted-network notifications while the real window drains them and its resolvers come and go:
// nothing may be lost, reordered, raced on, leaked or left hanging, also while the window closes.
#include "StormFixture.h"
#include "platform/os/codepage.h"
#include "platform/wlansvc/wlanapi.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <thread>

namespace pondwick::test {
namespace {

constexpr int kStormSize = 10000;
// Few enough clients at once that the window's list and the resolvers stay small, enough for overlap.
constexpr std::size_t kMostClientsAtOnce = 12;
// How far the service may run ahead of the window: little, so that the window's queue keeps running dry
// and filling again, which is where a wake-up gets lost.
constexpr int kMostLinesBehind = 40;

// Client n's fate is fixed by its number: 0 resolves (address and name), 1 has an address but no name (its
// resolver polls on), 2 never shows in the ARP table (its resolver polls on).
enum class ClientKind { Named, AddressOnly, Silent };

struct Client {
    BYTE mac[6];
    std::string ip;
    std::string name;
    ClientKind kind;
};

Client MakeClient(int n) {
    Client client{
        {0x02, 0x5A, 0x00, static_cast<BYTE>(n >> 16), static_cast<BYTE>(n >> 8), static_cast<BYTE>(n)},
        {},
        {},
        static_cast<ClientKind>(n % 3)};
    if (client.kind != ClientKind::Silent) {
        char ip[16];
        std::snprintf(ip, sizeof ip, "10.%d.%d.%d", (n >> 16) & 0xFF, (n >> 8) & 0xFF, n & 0xFF);
        client.ip = ip;
    }
    if (client.kind == ClientKind::Named) {
        client.name = "storm-" + std::to_string(n);
    }
    return client;
}

int ClientNumber(const BYTE* mac) {
    return (mac[3] << 16) | (mac[4] << 8) | mac[5];
}

WString MacText(const BYTE* mac) {
    char text[18];
    std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4],
                  mac[5]);
    return WString(text, text + 17);
}

// What the window must have written, in order, for what the service sent: the manager's station table and
// state machine played forward, each report turned into the window's activity line.
std::vector<WString> ExpectedLines(const std::vector<wlansvc::Notification>& sent) {
    std::vector<WString> lines;
    std::vector<WString> stations; // in the order of joining
    const auto stopped = [&] {
        for (const WString& mac : stations) {
            lines.push_back(TEXT("Device \"") + mac + TEXT("\" left the hosted network"));
        }
        stations.clear();
        lines.push_back(TEXT("Hosted network is now stopped."));
    };
    for (const wlansvc::Notification& notification : sent) {
        if (notification.code == wlan_hosted_network_state_change) {
            WLAN_HOSTED_NETWORK_STATE_CHANGE change;
            std::memcpy(&change, notification.data.data(), sizeof change);
            const bool wasActive = change.OldState == wlan_hosted_network_active;
            if (change.NewState == wlan_hosted_network_active) {
                lines.push_back(TEXT("Hosted network is now started."));
            } else if (change.NewState == wlan_hosted_network_idle) {
                if (wasActive) {
                    stopped();
                } else {
                    lines.push_back(TEXT("Hosted network is available on current NIC(s)."));
                }
            } else {
                if (wasActive) {
                    stopped();
                }
                lines.push_back(TEXT("Hosted network is not available on current NIC(s)."));
            }
        } else if (notification.code == wlan_hosted_network_peer_state_change) {
            WLAN_HOSTED_NETWORK_DATA_PEER_STATE_CHANGE change;
            std::memcpy(&change, notification.data.data(), sizeof change);
            const WString mac = MacText(change.NewState.PeerMacAddress);
            if (change.NewState.PeerAuthState == wlan_hosted_network_peer_state_authenticated) {
                stations.push_back(mac);
                lines.push_back(TEXT("Device \"") + mac + TEXT("\" joined the hosted network"));
            } else if (const auto it = std::find(stations.begin(), stations.end(), mac);
                       it != stations.end()) {
                stations.erase(it);
                lines.push_back(TEXT("Device \"") + mac + TEXT("\" left the hosted network"));
            }
        }
    }
    return lines;
}

// Where two journals part, for a failure message that does not print ten thousand lines.
std::string FirstDifference(const std::vector<WString>& expected, const std::vector<WString>& handled) {
    const std::size_t common = std::min(expected.size(), handled.size());
    std::size_t i = 0;
    while (i < common && expected[i] == handled[i]) {
        ++i;
    }
    std::string text = "expected " + std::to_string(expected.size()) + " lines, handled " +
                       std::to_string(handled.size()) + "; first difference at line " + std::to_string(i);
    if (i < expected.size()) {
        text += "\n  expected: " + os::Utf16ToUtf8(expected[i]);
    }
    if (i < handled.size()) {
        text += "\n  handled:  " + os::Utf16ToUtf8(handled[i]);
    }
    return text;
}

class NotificationStormTest : public StormTest {
protected:
    // Two threads of the test drive the service, one joining and leaving clients, one starting and stopping
    // the network and taking the radio away and back: the service's lock still puts them in one recorded
    // order, but a stop (with a leave for every station) then lands at random points among joins and leaves
    // on the manager's delivery thread, while the window thread reads the manager and the service back on
    // each availability and resolvers poll the service, where one scripted driver would only ever hit the
    // same few interleavings.
    // `limit`: the drivers end once the service has sent that many (0: when told). `holdAt`: the drivers wait
    // there until unpaced, so that the window's drain runs dry and its message loop gets a turn (0: never).
    void StartStorm(int limit, int holdAt = 0) {
        m_limit = limit;
        m_holdAt = holdAt;
        // Only a storm with a limit has the window waiting for its end; the other outlives the window.
        m_hWaitingWnd = limit > 0 ? m_pDlg->m_hWnd : nullptr;
        m_clients = std::thread([this] { DriveClients(); });
        m_network = std::thread([this] { DriveNetwork(); });
    }
    void EndStorm() {
        Raise(m_unpaced);
        Raise(m_stop);
        m_clients.join();
        m_network.join();
    }
    void TearDown() override {
        if (m_clients.joinable() || m_network.joinable()) {
            EndStorm();
        }
        StormTest::TearDown();
    }

    // Brings the network up, unless it is, and lets the clients join; returns them.
    std::vector<Client> JoinFinalClients(int first, int count) {
        wlansvc::ServiceStatus status;
        EXPECT_EQ(m_service.QueryStatus(status), 0u);
        if (status.state == wlan_hosted_network_unavailable) {
            m_service.SetRadio(true);
        }
        if (status.state != wlan_hosted_network_active) {
            EXPECT_EQ(m_service.StartUsing(), 0u);
        }
        std::vector<Client> clients;
        for (int n = first; n < first + count; ++n) {
            clients.push_back(MakeClient(n));
            EXPECT_EQ(m_service.Join(clients.back().mac, clients.back().ip, clients.back().name), 0u);
        }
        return clients;
    }

    std::atomic<bool> m_stop{false};
    // Set when the window stops draining: from then on the drivers no longer wait for it.
    std::atomic<bool> m_unpaced{false};
    // Notifications sent before the window opened, which it never sees.
    std::atomic<int> m_sentUnseen{0};
    std::atomic<int> m_driversDone{0};

private:
    bool LimitReached() const { return m_limit > 0 && SentCount() >= m_limit; }
    void Finished() {
        if (LimitReached()) {
            Raise(m_stop);
        }
        m_driversDone.fetch_add(1);
        if (m_hWaitingWnd != nullptr) {
            PostMessageW(m_hWaitingWnd, WM_APP + 2, 0, 0); // the window looks at its condition again
        }
    }

    void DriveClients() {
        std::mt19937 random(1);
        std::vector<Client> joined; // what this driver believes; a stop empties the service behind its back
        int next = 0;
        while (!m_stop.load() && !LimitReached()) {
            const int seen = SentCount();
            AwaitHandled(seen - m_sentUnseen.load() - kMostLinesBehind, m_unpaced);
            if (m_holdAt > 0 && seen >= m_holdAt) {
                AwaitHandled(std::numeric_limits<int>::max(), m_unpaced);
            }
            if (!joined.empty() && (joined.size() >= kMostClientsAtOnce || random() % 100 < 45)) {
                const std::size_t which = random() % joined.size();
                const DWORD error = m_service.Leave(joined[which].mac);
                EXPECT_TRUE(error == 0 || error == ERROR_NOT_FOUND) << error;
                joined.erase(joined.begin() + static_cast<std::ptrdiff_t>(which));
                continue;
            }
            Client client = MakeClient(next);
            const DWORD error = m_service.Join(client.mac, client.ip, client.name);
            if (error == 0) {
                joined.push_back(client);
                ++next;
            } else if (error == ERROR_INVALID_STATE) {
                // The network is down and its clients with it; the other driver brings it back.
                joined.clear();
                AwaitSent(seen + 1, m_stop);
            } else {
                ADD_FAILURE() << "join refused with " << error;
                break;
            }
        }
        Finished();
    }

    void DriveNetwork() {
        std::mt19937 random(2);
        DWORD state = wlan_hosted_network_idle; // this driver alone changes it
        while (!m_stop.load() && !LimitReached()) {
            if (state == wlan_hosted_network_active) {
                // Let the clients come and go for a while.
                AwaitSent(SentCount() + 10 + static_cast<int>(random() % 50), m_stop);
                if (m_stop.load() || LimitReached()) {
                    break;
                }
                if (random() % 10 < 7) {
                    EXPECT_EQ(m_service.StopUsing(), 0u);
                    state = wlan_hosted_network_idle;
                } else {
                    m_service.SetRadio(false);
                    state = wlan_hosted_network_unavailable;
                }
            } else if (state == wlan_hosted_network_idle) {
                if (random() % 10 < 8) {
                    EXPECT_EQ(m_service.StartUsing(), 0u);
                    state = wlan_hosted_network_active;
                } else {
                    m_service.SetRadio(false);
                    state = wlan_hosted_network_unavailable;
                }
            } else {
                m_service.SetRadio(true);
                state = wlan_hosted_network_idle;
            }
        }
        Finished();
    }

    // Set before the drivers start, only read by them.
    int m_limit = 0;
    int m_holdAt = 0;
    HWND m_hWaitingWnd = nullptr;
    std::thread m_clients;
    std::thread m_network;
};

TEST_F(NotificationStormTest, EveryNotificationReachesTheWindowOnceAndInOrder) {
    std::vector<Client> finals;
    WithWindow([&] {
        m_pWatchdog->Phase("storm");
        StartStorm(kStormSize);
        if (!WaitFor([&] { return m_driversDone.load() == 2; })) {
            return;
        }
        EndStorm();
        // The list ends with clients of every kind, whatever state the storm left the network in.
        m_pWatchdog->Phase("final clients");
        finals = JoinFinalClients(1000000, 6);

        m_pWatchdog->Phase("draining");
        const std::vector<wlansvc::Notification> sent = Sent();
        ASSERT_GE(sent.size(), static_cast<std::size_t>(kStormSize));
        const std::vector<WString> expected = ExpectedLines(sent);
        // Everything has arrived, or at least the very last, after which nothing more is coming.
        if (!WaitFor([&] {
                return HandledCount() >= static_cast<int>(expected.size()) ||
                       LastHandled() == expected.back();
            })) {
            return;
        }
        const std::vector<WString> handled = Handled();
        EXPECT_TRUE(handled == expected) << FirstDifference(expected, handled);

        // The list is the service's clients, in the order they joined, each filled in as far as it resolves.
        m_pWatchdog->Phase("final list");
        wlansvc::ServiceStatus status;
        ASSERT_EQ(m_service.QueryStatus(status), 0u);
        std::vector<WString> macs;
        std::vector<WString> cells;
        for (const wlansvc::PeerStatus& peer : status.peers) {
            const Client client = MakeClient(ClientNumber(peer.mac));
            macs.push_back(MacText(peer.mac));
            cells.push_back(os::Utf8ToUtf16(client.ip + "|" + client.name));
        }
        const auto rows = [&](bool withCells) {
            std::vector<WString> shown;
            for (int row = 0; row < m_pDlg->m_ListClients.GetItemCount(); ++row) {
                shown.push_back(withCells ? m_pDlg->m_ListClients.GetItemText(row, 1) + TEXT("|") +
                                                m_pDlg->m_ListClients.GetItemText(row, 2)
                                          : m_pDlg->m_ListClients.GetItemText(row, 0));
            }
            return shown;
        };
        EXPECT_EQ(m_pDlg->m_Devices.GetCount(), static_cast<int>(macs.size()));
        const bool sameClients = rows(false) == macs;
        EXPECT_TRUE(sameClients) << "the list is not the service's clients";
        if (sameClients) {
            WaitFor([&] { return rows(true) == cells; });
        }
        EXPECT_GE(macs.size(), finals.size());
        EXPECT_TRUE(m_boxes.empty());

        // Closing stops the drain; the window's end detaches the sink (tear-down).
        m_pWatchdog->Phase("closing");
        m_pDlg->SendMessage(WM_CLOSE);
    });
}

TEST_F(NotificationStormTest, TheWindowClosesAndGoesAwayWhileTheStormGoesOn) {
    WithWindow([&] {
        m_pWatchdog->Phase("storm before closing");
        StartStorm(0, kStormSize / 5);
        WaitFor([&] { return HandledCount() >= kStormSize / 5; });
        m_pWatchdog->Phase("closing during the storm");
        Raise(m_unpaced);
        m_pDlg->SendMessage(WM_CLOSE);
    });
    // The sink is detached, the manager closed and the window's lists released while notifications still
    // pour in and resolvers still poll.
    m_pWatchdog->Phase("destroying the window during the storm");
    const int sentBefore = SentCount();
    m_pDlg.reset();
    AwaitSent(sentBefore + 200, m_stop);
    m_pWatchdog->Phase("ending the storm");
    EndStorm();

    // Up to the close, the window handled exactly what the service sent, in order.
    const std::vector<WString> handled = Handled();
    std::vector<WString> expected = ExpectedLines(Sent());
    ASSERT_LE(handled.size(), expected.size());
    expected.resize(handled.size());
    EXPECT_TRUE(handled == expected) << FirstDifference(expected, handled);
}

// The window opens while the storm is on: the clients it finds at start and those it is told of afterwards
// must add up to the service's clients, none twice and none missing.
// The manager registers for notifications before it reads the network's status, so a client that joins in
// between is both in the status and told by a notification; it must still be listed once.
TEST_F(NotificationStormTest, TheWindowOpensInTheMiddleOfTheStorm) {
    m_pWatchdog->Phase("storm while the window opens");
    Raise(m_unpaced); // nothing drains before the window is up
    StartStorm(kStormSize);
    WithWindow([&] {
        // The window is up: from here on the drivers keep pace with it, counting from what it could see.
        m_sentUnseen.store(SentCount() - HandledCount());
        m_unpaced.store(false);
        if (!WaitFor([&] { return m_driversDone.load() == 2; })) {
            return;
        }
        EndStorm();
        m_pWatchdog->Phase("final clients");
        const std::vector<Client> finals = JoinFinalClients(1000000, 3);
        WaitFor([&] {
            return LastHandled() ==
                   TEXT("Device \"") + MacText(finals.back().mac) + TEXT("\" joined the hosted network");
        });
        wlansvc::ServiceStatus status;
        ASSERT_EQ(m_service.QueryStatus(status), 0u);
        std::vector<WString> macs;
        for (const wlansvc::PeerStatus& peer : status.peers) {
            macs.push_back(MacText(peer.mac));
        }
        std::vector<WString> shown;
        for (int row = 0; row < m_pDlg->m_ListClients.GetItemCount(); ++row) {
            shown.push_back(m_pDlg->m_ListClients.GetItemText(row, 0));
        }
        EXPECT_EQ(shown, macs);
        // Every client joins once under its own address, so the window must never be told of a client it
        // already lists.
        std::vector<WString> listed;
        for (const WString& line : Handled()) {
            if (line.ends_with(TEXT("joined the hosted network"))) {
                EXPECT_EQ(std::find(listed.begin(), listed.end(), line.substr(8, 17)), listed.end())
                    << "told twice: " << os::Utf16ToUtf8(line);
                listed.push_back(line.substr(8, 17));
            } else if (line.ends_with(TEXT("left the hosted network"))) {
                std::erase(listed, line.substr(8, 17));
            }
        }
        m_pDlg->SendMessage(WM_CLOSE);
    });
}

} // namespace
} // namespace pondwick::test
