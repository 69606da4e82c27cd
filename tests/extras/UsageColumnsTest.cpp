// The client list's usage columns over a machine that counts and one that does not.
#include "ExtrasFixture.h"
#include "extras/Texts.h"
#include "history/DeviceHistory.h"

namespace pondwick::test {
namespace {

using namespace std::chrono_literals;

std::vector<WString> Cells(CListCtrl& list, int row) {
    std::vector<WString> cells;
    for (int column = extras::kFirstUsageColumn; column < extras::kFirstUsageColumn + 4; ++column) {
        cells.push_back(list.GetItemText(row, column));
    }
    return cells;
}

TEST(UsageTextsTest, AmountsRatesAndDurationsReadAsAPersonWritesThem) {
    static const struct {
        std::uint64_t bytes;
        const WCHAR* expected;
    } kBytes[] = {
        {0, TEXT("0 B")},           {999, TEXT("999 B")},
        {1000, TEXT("1.00 kB")},    {1'049'000, TEXT("1.05 MB")},
        {200'000, TEXT("200 kB")},  {12'340'000, TEXT("12.3 MB")},
        {999'600, TEXT("1.00 MB")}, {5'000'000'000, TEXT("5.00 GB")},
    };
    for (const auto& c : kBytes) {
        EXPECT_EQ(extras::FormatBytes(c.bytes), c.expected) << c.bytes;
    }
    EXPECT_EQ(extras::FormatRate(1500.0), TEXT("1.50 kB/s"));
    static const struct {
        std::int64_t seconds;
        const WCHAR* expected;
    } kDurations[] = {
        {0, TEXT("0:00")}, {65, TEXT("1:05")}, {3600, TEXT("1:00:00")}, {90061, TEXT("25:01:01")}};
    for (const auto& c : kDurations) {
        EXPECT_EQ(extras::FormatDuration(c.seconds), c.expected) << c.seconds;
    }
}

// The cells follow the machine's counters about once a second: amounts, the rate over the last second, and
// the time since the window saw the device join. The list's own three columns stay as they are.
TEST_F(ExtrasTest, UsageCellsFollowTheMachinesCounters) {
    WithWindow([&] {
        ASSERT_EQ(dlg.m_ListClients.GetColumnCount(), 7);
        JoinAndWait({kMacA, kMacB});
        m_usage = {{kAddressA, 1'000'000, 200'000}}; // B has sent nothing yet: the machine does not list it
        m_now += 1s;
        WaitFor([&] { return Cells(dlg.m_ListClients, 0)[0] == TEXT("1.00 MB"); });
        EXPECT_EQ(Cells(dlg.m_ListClients, 0),
                  (std::vector<WString>{TEXT("1.00 MB"), TEXT("200 kB"), TEXT("0 B/s"), TEXT("0:01")}));
        EXPECT_EQ(Cells(dlg.m_ListClients, 1),
                  (std::vector<WString>{TEXT("0 B"), TEXT("0 B"), TEXT("0 B/s"), TEXT("0:01")}));

        // Two seconds later A has moved another 600 kB both ways together: 300 kB a second.
        m_usage = {{kAddressA, 1'500'000, 300'000}, {kAddressB, 0, 0}};
        m_now += 2s;
        WaitFor([&] { return Cells(dlg.m_ListClients, 0)[0] == TEXT("1.50 MB"); });
        EXPECT_EQ(Cells(dlg.m_ListClients, 0),
                  (std::vector<WString>{TEXT("1.50 MB"), TEXT("300 kB"), TEXT("300 kB/s"), TEXT("0:03")}));
        EXPECT_EQ(dlg.m_ListClients.GetItemText(0, 0), TEXT("02-11-22-33-44-55"));
    });
    // The history's totals grew by what the readings moved.
    std::string error;
    const auto history = history::DeviceHistory::Open(history::DeviceHistory::DefaultPath(), error);
    ASSERT_TRUE(history) << error;
    const auto record = history->Find(kAddressA);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->received, 1'500'000u);
    EXPECT_EQ(record->sent, 300'000u);
}

// Another window adds a newer reading while this one waits for the machine's answer: this window's older
// answer is not taken for counters that began again, and its next answer adds only what is new.
TEST_F(ExtrasTest, AnAnswerOvertakenByAnotherWindowsCountsNothingTwice) {
    std::string error;
    const auto otherWindow = history::DeviceHistory::Open(history::DeviceHistory::DefaultPath(), error);
    ASSERT_TRUE(otherWindow) << error;
    WithWindow([&] {
        JoinAndWait({kMacA});
        m_usage = {{kAddressA, 1'000'000, 200'000}};
        m_whileAsked = [&] {
            m_whileAsked = nullptr;
            const std::int64_t begun = otherWindow->BeginReading();
            ASSERT_TRUE(otherWindow->AddReadings(begun, {{kAddressA, 2'000'000, 400'000}}));
        };
        m_now += 1s;
        WaitFor([&] { return Cells(dlg.m_ListClients, 0)[0] == TEXT("1.00 MB"); });
        m_usage = {{kAddressA, 2'500'000, 500'000}};
        m_now += 1s;
        WaitFor([&] { return Cells(dlg.m_ListClients, 0)[0] == TEXT("2.50 MB"); });
    });
    const auto record = otherWindow->Find(kAddressA);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->received, 2'500'000u);
    EXPECT_EQ(record->sent, 500'000u);
}

// A service that does not answer (each try waits out its timeout on the window thread) is asked again only
// after a long pause; the cells keep what they showed.
TEST_F(ExtrasTest, AServiceThatDoesNotAnswerIsAskedAgainOnlyAfterAPause) {
    WithWindow([&] {
        JoinAndWait({kMacA});
        m_usage = {{kAddressA, 5000, 1000}};
        m_now += 1s;
        WaitFor([&] { return Cells(dlg.m_ListClients, 0)[0] == TEXT("5.00 kB"); });
        const int asked = m_usageQueries;
        m_usageError = WAIT_TIMEOUT;
        for (int second = 2; second <= 6; ++second) {
            m_now += 1s;
            const WString connected = extras::FormatDuration(second);
            WaitFor([&] { return Cells(dlg.m_ListClients, 0)[3] == connected; });
        }
        EXPECT_EQ(m_usageQueries, asked + 1);
        EXPECT_EQ(Cells(dlg.m_ListClients, 0)[0], TEXT("5.00 kB"));

        m_usageError = 0;
        m_usage = {{kAddressA, 20000, 1000}};
        m_now += extras::kUsageRetryPeriod;
        WaitFor([&] { return Cells(dlg.m_ListClients, 0)[0] == TEXT("20.0 kB"); });
        EXPECT_EQ(m_usageQueries, asked + 2);
    });
}

// Over the simulated machine itself: the traffic it counts reaches the cells, and Kick sends the device off,
// whose row then goes.
TEST_F(ExtrasTest, TheSimulatedMachinesCountersAndKickReachTheWindow) {
    extras::ExtrasEnvironment machine;
    machine.openMemory = [](CString& why) {
        why = TEXT("not needed here");
        return std::unique_ptr<extras::DeviceMemory>();
    };
    machine.trayAvailable = [] { return false; };
    m_extras = std::make_unique<extras::WindowExtras>(dlg, std::move(machine));
    dlg.SetExtras(m_extras.get());
    WithWindow([&] {
        ClickStart();
        WaitFor([&] { return dlg.m_bHostedNetworkStarted; });
        ASSERT_EQ(m_service.Join(kMacA, "192.168.137.11", "alder-phone"), 0u);
        WaitFor([&] { return dlg.m_ListClients.GetItemCount() == 1; });
        ASSERT_EQ(m_service.AddTraffic(kMacA, 1'048'576, 204'800), 0u);
        WaitFor([&] { return Cells(dlg.m_ListClients, 0)[0] == TEXT("1.05 MB"); });
        EXPECT_EQ(Cells(dlg.m_ListClients, 0)[1], TEXT("205 kB"));

        AnswerMenusWith(extras::kKickItem);
        ui::test::RightClickRow(dlg.m_ListClients, 0);
        WaitFor([&] { return dlg.m_ListClients.GetItemCount() == 0; });
        EXPECT_TRUE(Logged(TEXT("Kicked device \"02-11-22-33-44-55\"")));
    });
}

// A machine without counters (the system's hosted network) says so in the cells: a 0 would be a lie.
TEST_F(ExtrasTest, AMachineWithoutCountersSaysSoInsteadOfZero) {
    m_supports[devices::Capability::Usage] = false;
    WithWindow([&] {
        JoinAndWait({kMacA});
        m_now += 5s;
        WaitFor([&] { return !dlg.m_ListClients.GetItemText(0, extras::kFirstUsageColumn + 3).empty(); });
        const std::vector<WString> cells = Cells(dlg.m_ListClients, 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(cells[i], extras::UsageColumns::NotCountedText()) << i;
        }
        EXPECT_EQ(cells[3], TEXT("0:05"));
    });
}

} // namespace
} // namespace pondwick::test
