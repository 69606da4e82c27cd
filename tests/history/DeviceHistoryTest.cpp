/*
 * Exercises the device history against real database files in each test's own folder. Every test
 * opens one or more DeviceHistory handles through the fixture, writes joins, sightings, labels,
 * readings and flags, and reads them back through the same handle, another handle or the database
 * library directly. Handles opened on one path share the file, so two handles play two windows and
 * what one writes the other must see. Some tests build the file first with raw SQL to check how an
 * older, foreign, newer or damaged file is opened or refused. The last test checks where the
 * default path comes from in the environment.
 */
#include "HistoryFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace pondwick::history::test {
namespace {

// Returns the file's bytes unchanged, so a refused file can be compared with what it held before;
// a file that cannot be opened reads as empty.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The mask keeps only the permission, setuid, setgid and sticky bits. A failed stat is recorded as
// a test failure and yields the zeroed mode 0, which then fails the caller's check too.
unsigned ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Runs SQL on the file with the database library itself, as another program would.
void RunSql(const std::string& path, const char* sql) {
    sqlite3* database = nullptr;
    // An ASSERT in a void helper returns from the helper only; the calling test goes on.
    ASSERT_EQ(sqlite3_open(path.c_str(), &database), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(database, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(database);
    // Closing before returning leaves no connection of the test's own open on the file when
    // DeviceHistory opens it.
    sqlite3_close(database);
}

TEST_F(HistoryTest, ReopeningKeepsEverythingInAPrivateFile) {
    {
        // This handle lives only in the block, so everything checked after it came back from the
        // file, not from the handle's memory.
        auto history = OpenHistory();
        ASSERT_NE(history, nullptr);
        EXPECT_TRUE(history->RecordJoin(kPhone, 1000));
        history->RecordSeen(kPhone, "pixel-7", "192.168.137.20", 1010);
        // Two readings of 5,000,000 then 5,000,001 received give a total of 5,000,001: the first
        // counts whole and the second adds only the growth of 1.
        AddReading(*history, kPhone, 5'000'000, 200'000);
        AddReading(*history, kPhone, 5'000'001, 200'002);
        EXPECT_TRUE(history->Rename(kPhone, "Mia's phone"));
        EXPECT_TRUE(history->RecordJoin(kLaptop, 2000));
        history->SetFlag("newDeviceAlerts", false);
        history->SetFlag("closeToTray", true);
    }
    // The file is readable by its owner alone, and both its folder and the data folder under the
    // test folder are closed to others.
    EXPECT_EQ(ModeOf(Path()), 0600u);
    EXPECT_EQ(ModeOf(std::filesystem::path(Path()).parent_path()), 0700u);
    EXPECT_EQ(ModeOf(m_folder.Path() + "/data"), 0700u);

    auto history = OpenHistory();
    ASSERT_NE(history, nullptr);
    const std::vector<DeviceRecord> all = history->All();
    ASSERT_EQ(all.size(), 2u);
    // All orders by last seen, newest first: the laptop joined at 2000, after the phone's last
    // sighting at 1010.
    EXPECT_EQ(all[0].mac, kLaptop) << "the last seen comes first";
    const DeviceRecord& phone = all[1];
    EXPECT_EQ(phone.mac, kPhone);
    EXPECT_EQ(phone.firstSeen, 1000);
    // The sighting at 1010 moves lastSeen while firstSeen keeps the join time of 1000.
    EXPECT_EQ(phone.lastSeen, 1010);
    EXPECT_EQ(phone.hostName, "pixel-7");
    EXPECT_EQ(phone.ip, "192.168.137.20");
    EXPECT_EQ(phone.label, "Mia's phone");
    EXPECT_EQ(phone.received, 5'000'001u);
    EXPECT_EQ(phone.sent, 200'002u);
    EXPECT_FALSE(history->GetFlag("newDeviceAlerts", true));
    EXPECT_TRUE(history->GetFlag("closeToTray", false));
    // A flag never set returns whichever default the caller passes.
    EXPECT_TRUE(history->GetFlag("neverSet", true));
    EXPECT_FALSE(history->GetFlag("neverSet", false));
}

TEST_F(HistoryTest, OnlyADeviceNeverSeenOrForgottenIsNew) {
    auto history = OpenHistory();
    ASSERT_NE(history, nullptr);
    history->SetFlag("newDeviceAlerts", true);

    // RecordJoin returns true only for a device the history does not hold, which is what
    // new-device alerts go by.
    EXPECT_TRUE(history->RecordJoin(kPhone, 100));
    EXPECT_FALSE(history->RecordJoin(kPhone, 200)) << "a second visit";
    // A second join moves lastSeen to 200 and keeps firstSeen at 100.
    EXPECT_EQ(history->Find(kPhone)->firstSeen, 100);
    EXPECT_EQ(history->Find(kPhone)->lastSeen, 200);
    EXPECT_TRUE(history->RecordJoin(kLaptop, 300));

    EXPECT_TRUE(history->Forget(kPhone));
    EXPECT_FALSE(history->Find(kPhone).has_value());
    // Forget reports success even when nothing was there to remove.
    EXPECT_TRUE(history->Forget(kPhone)) << "forgetting what is gone is no failure";
    EXPECT_FALSE(history->RecordJoin(kLaptop, 400)) << "forgetting one forgets only that one";
    // A forgotten device is new again, and its firstSeen begins over at 500.
    EXPECT_TRUE(history->RecordJoin(kPhone, 500));
    EXPECT_EQ(history->Find(kPhone)->firstSeen, 500);

    // Clear empties the devices but keeps the flags, as the check below shows.
    EXPECT_TRUE(history->Clear());
    EXPECT_TRUE(history->All().empty());
    EXPECT_TRUE(history->RecordJoin(kPhone, 600));
    EXPECT_TRUE(history->RecordJoin(kLaptop, 600));
    EXPECT_TRUE(history->GetFlag("newDeviceAlerts", false)) << "clearing keeps the switches";
}

TEST_F(HistoryTest, ALabelSticksToItsMacWhileNamesAndAddressesChange) {
    auto history = OpenHistory();
    ASSERT_NE(history, nullptr);
    // Renaming an unknown MAC fails and adds nothing.
    EXPECT_FALSE(history->Rename(kPhone, "Mia's phone")) << "a device not in the history";
    // Sightings and readings for a device that never joined are dropped rather than creating a
    // record.
    history->RecordSeen(kPhone, "ghost", "10.0.0.9", 50);
    AddReading(*history, kPhone, 10, 10);
    EXPECT_FALSE(history->Find(kPhone).has_value()) << "only a join adds a device";

    history->RecordJoin(kPhone, 100);
    history->RecordJoin(kLaptop, 100);
    history->RecordSeen(kPhone, "android-1234", "192.168.137.20", 110);
    ASSERT_TRUE(history->Rename(kPhone, "Mia's phone"));
    history->RecordSeen(kPhone, "pixel-7", "192.168.137.31", 120);
    // Empty host name and address leave the earlier ones in place, while lastSeen still moves to
    // 130.
    history->RecordSeen(kPhone, "", "", 130);

    const DeviceRecord phone = *history->Find(kPhone);
    EXPECT_EQ(phone.label, "Mia's phone");
    EXPECT_EQ(phone.hostName, "pixel-7") << "an empty name keeps the last one";
    EXPECT_EQ(phone.ip, "192.168.137.31");
    EXPECT_EQ(phone.lastSeen, 130);
    EXPECT_EQ(history->Find(kLaptop)->label, "") << "the label went to its own MAC only";

    // Renaming to the empty string removes the label.
    ASSERT_TRUE(history->Rename(kPhone, ""));
    EXPECT_EQ(history->Find(kPhone)->label, "");
}

TEST_F(HistoryTest, TotalsStopAtTheLargestValueInsteadOfWrapping) {
    auto history = OpenHistory();
    ASSERT_NE(history, nullptr);
    history->RecordJoin(kPhone, 1);
    // The cap is the largest signed 64-bit value, the most an SQLite integer holds. The sent
    // reading, all bits set, is above it and is capped at once.
    constexpr std::uint64_t kLargest = 0x7FFF'FFFF'FFFF'FFFFu;
    AddReading(*history, kPhone, kLargest - 5, ~std::uint64_t{0});
    // Both counters went back, so the reading counts as counters that began again and is added
    // whole; received would pass the cap by 5 and stops at it instead.
    AddReading(*history, kPhone, 10, 10); // counters that began again
    const DeviceRecord phone = *history->Find(kPhone);
    EXPECT_EQ(phone.received, kLargest);
    EXPECT_EQ(phone.sent, kLargest);
}

// Windows read the machine's counters, which grow while a hotspot runs and begin again with the next: each
// byte goes into the totals once, whichever window read it, and a window started again while the device stays
// joined counts nothing twice.
TEST_F(HistoryTest, TotalsGrowByWhatTheCountersGrewWhicheverWindowReadThem) {
    // Each row's reading goes to one handle and the totals are checked through the other, so the
    // last counters and totals must live in the file.
    std::unique_ptr<DeviceHistory> windows[] = {OpenHistory(), OpenHistory()};
    ASSERT_NE(windows[0], nullptr);
    ASSERT_NE(windows[1], nullptr);
    windows[0]->RecordJoin(kPhone, 1);
    // Row six: 30 and 5 after 300 and 40 both went back, so they count whole, giving 330 and 45.
    // Row eight: only received went back, so the reading is dropped. Row nine then adds 70 − 50 =
    // 20 and 6 − 5 = 1, giving 370 and 46. The last row went back in both and adds 10 and 1.
    static const struct {
        int window;
        std::uint64_t received, sent;           // the reading
        std::uint64_t totalReceived, totalSent; // the totals after it
        const char* what;
    } kReadings[] = {
        {0, 100, 10, 100, 10, "the first reading counts whole"},
        {0, 100, 10, 100, 10, "the same reading again adds nothing"},
        {1, 100, 10, 100, 10, "nor does another window's reading of the same counters"},
        {1, 250, 10, 250, 10, "nor its next, past what was added"},
        {0, 300, 40, 300, 40, "nor the first window's next"},
        {1, 30, 5, 330, 45, "counters that all went back began again and count whole"},
        {0, 50, 5, 350, 45, "and grow from there"},
        {0, 0, 5, 350, 45, "one alone that went back is a reading that missed it"},
        {0, 70, 6, 370, 46, "and counts on from where it was"},
        {1, 10, 1, 380, 47, ""},
    };
    for (const auto& r : kReadings) {
        SCOPED_TRACE(r.what);
        EXPECT_TRUE(AddReading(*windows[r.window], kPhone, r.received, r.sent));
        // 1 − r.window picks the handle that did not take the reading.
        const DeviceRecord phone = *windows[1 - r.window]->Find(kPhone);
        EXPECT_EQ(phone.received, r.totalReceived);
        EXPECT_EQ(phone.sent, r.totalSent);
    }
    windows[0].reset();
    // The reopened handle's reading of 10 and 1 equals the last counters kept in the file, so
    // received stays at 380.
    windows[0] = OpenHistory(); // the window started again; the device stayed
    EXPECT_TRUE(AddReading(*windows[0], kPhone, 10, 1));
    EXPECT_EQ(windows[1]->Find(kPhone)->received, 380u);

    // A reading overtaken by another window's, taken later and added first, is dropped: counted as counters
    // that began again, it would add them whole.
    const std::int64_t begun = windows[0]->BeginReading();
    // Window 1 reads 40 and 2 after 10 and 1, adding 30 and 1: received becomes 410.
    EXPECT_TRUE(AddReading(*windows[1], kPhone, 40, 2));
    // The reading begun before window 1's is refused and adds nothing; taken as counters that
    // began again, its 30 would have been added whole.
    EXPECT_FALSE(windows[0]->AddReadings(begun, {{kPhone, 30, 2}}));
    EXPECT_EQ(windows[1]->Find(kPhone)->received, 410u);
    // A reading begun now, equal to the last counters, is accepted and adds nothing.
    EXPECT_TRUE(AddReading(*windows[0], kPhone, 40, 2)) << "the next reading is taken";
}

// A history written before the machine's counters were kept beside the totals opens with all it held, is
// laid out anew once, and counts from there.
TEST_F(HistoryTest, AnOlderHistoryIsBroughtUpToDateKeepingWhatItHeld) {
    // sqlite3_open creates a missing file but not missing folders, so the folder is made first.
    std::filesystem::create_directories(std::filesystem::path(Path()).parent_path());
    // This older layout has totals but no columns for the last counters, and user_version 1.
    RunSql(Path(), R"(
CREATE TABLE devices (
    mac TEXT PRIMARY KEY NOT NULL,
    first_seen INTEGER NOT NULL,
    last_seen INTEGER NOT NULL,
    host_name TEXT NOT NULL DEFAULT '',
    ip TEXT NOT NULL DEFAULT '',
    label TEXT NOT NULL DEFAULT '',
    received INTEGER NOT NULL DEFAULT 0 CHECK (received >= 0),
    sent INTEGER NOT NULL DEFAULT 0 CHECK (sent >= 0)
) WITHOUT ROWID;
CREATE TABLE flags (
    key TEXT PRIMARY KEY NOT NULL,
    value INTEGER NOT NULL
) WITHOUT ROWID;
INSERT INTO devices VALUES ('02:11:22:33:44:55', 10, 20, 'pixel-7', '192.168.137.20', 'Mia''s phone', 5000, 600);
INSERT INTO flags VALUES ('newDeviceAlerts', 0);
PRAGMA application_id = 1349993544;
PRAGMA user_version = 1;
)");
    // The first opening lays the file out anew; the second shows that this happened once and kept
    // every row. A history without last counters counts its first reading whole, so the second
    // opening sees 5,100 and 610.
    for (int opening = 0; opening < 2; ++opening) {
        auto history = OpenHistory();
        ASSERT_NE(history, nullptr);
        const DeviceRecord phone = *history->Find(kPhone);
        EXPECT_EQ(phone.label, "Mia's phone");
        EXPECT_EQ(phone.hostName, "pixel-7");
        EXPECT_EQ(phone.lastSeen, 20);
        EXPECT_EQ(phone.received, 5000u + 100 * opening);
        EXPECT_EQ(phone.sent, 600u + 10 * opening);
        EXPECT_FALSE(history->GetFlag("newDeviceAlerts", true));
        AddReading(*history, kPhone, 100, 10);
    }
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(Path().c_str(), &database), SQLITE_OK);
    int version = 0;
    // The callback parses the single column of the single row into version.
    sqlite3_exec(
        database, "PRAGMA user_version",
        [](void* out, int, char** values, char**) {
            *static_cast<int*>(out) = std::atoi(values[0]);
            return 0;
        },
        &version, nullptr);
    sqlite3_close(database);
    // Both openings leave the layout at version 2.
    EXPECT_EQ(version, 2);
}

TEST_F(HistoryTest, HostileTextIsKeptByteForByte) {
    // The texts carry quotes, SQL syntax, control characters, non-ASCII, 255-byte runs and
    // parameter markers. Each is written as host name, address, label and flag key, and must read
    // back equal.
    static const std::string kTexts[] = {
        "O'Brien's \"phone\"",  "x'); DROP TABLE devices; --",
        "a;b,c:d\\e",           "bell\a esc\x1b tab\t newline\n cr\r del\x7f",
        "Ünïcødé 📱 телефон",    std::string(255, 'n'),
        std::string(255, '\''), "?1 ?2 :name @x $y",
    };
    auto history = OpenHistory();
    ASSERT_NE(history, nullptr);
    history->RecordJoin(kPhone, 1);
    for (const std::string& text : kTexts) {
        SCOPED_TRACE(text);
        history->RecordSeen(kPhone, text, text, 2);
        ASSERT_TRUE(history->Rename(kPhone, text));
        history->SetFlag(text, true);
        const DeviceRecord phone = *history->Find(kPhone);
        EXPECT_EQ(phone.hostName, text);
        EXPECT_EQ(phone.ip, text);
        EXPECT_EQ(phone.label, text);
        EXPECT_TRUE(history->GetFlag(text, false));
    }
    history.reset();
    // After reopening, the label is the last text written, the line of parameter markers.
    history = OpenHistory();
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(history->All().size(), 1u);
    EXPECT_EQ(history->All()[0].label, kTexts[std::size(kTexts) - 1]);
}

TEST_F(HistoryTest, TwoHandlesOnOneFileSeeEachOtherAndAlertOnce) {
    auto first = OpenHistory();
    auto second = OpenHistory();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->RecordJoin(kPhone, 10));
    // Only the first handle's join reports a new device, so one window alerts, not both.
    EXPECT_FALSE(second->RecordJoin(kPhone, 10)) << "one window alerts, not both";
    second->Rename(kPhone, "Mia's phone");
    second->SetFlag("closeToTray", true);
    EXPECT_EQ(first->Find(kPhone)->label, "Mia's phone");
    EXPECT_TRUE(first->GetFlag("closeToTray", false));
    first->Forget(kPhone);
    // A forget through one handle is seen through the other at once.
    EXPECT_TRUE(second->All().empty());
}

TEST_F(HistoryTest, ABatchIsOneWriteThatOthersSeeWhole) {
    auto first = OpenHistory();
    auto second = OpenHistory();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->RecordJoin(kPhone, 1);
    // Captures debug text for the whole batch; the check at the end expects none.
    pondwick::test::DebugCapture debug;
    {
        auto batch = first->BeginBatch();
        // A batch begun inside another on the same handle; nothing is seen elsewhere until the
        // block ends both.
        auto inner = first->BeginBatch();
        EXPECT_TRUE(first->RecordJoin(kLaptop, 2));
        AddReading(*first, kPhone, 10, 20);
        first->RecordSeen(kPhone, "pixel-7", "192.168.137.20", 2);
        EXPECT_EQ(first->Find(kPhone)->received, 10u) << "a batch reads its own writes";
        EXPECT_FALSE(second->Find(kLaptop).has_value()) << "another window sees none of it yet";
        EXPECT_EQ(second->Find(kPhone)->received, 0u);
    }
    EXPECT_TRUE(second->Find(kLaptop).has_value());
    EXPECT_EQ(second->Find(kPhone)->received, 10u);
    EXPECT_EQ(second->Find(kPhone)->hostName, "pixel-7");
    // gtest evaluates the streamed message only when the check fails, so Texts()[0] is read only
    // when there is a text.
    EXPECT_TRUE(debug.Texts().empty()) << debug.Texts()[0];
}

TEST_F(HistoryTest, AWriteThatCannotWaitLongerFailsQuietlyAndRaisesNoAlert) {
    auto history = OpenHistory();
    ASSERT_NE(history, nullptr);
    history->RecordJoin(kLaptop, 1);

    // Another program holds the write lock past the wait.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(Path().c_str(), &holder), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock and holds it until the ROLLBACK below, past the
    // history's wait.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    pondwick::test::DebugCapture debug;
    // The join fails and returns false, so no new-device alert is raised.
    EXPECT_FALSE(history->RecordJoin(kPhone, 2));
    // Reads still succeed while another connection holds the write lock.
    EXPECT_EQ(history->All().size(), 1u) << "reading goes on";
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);

    // The failure is reported exactly once, naming the action and the library's error.
    ASSERT_EQ(debug.Texts().size(), 1u);
    EXPECT_NE(debug.Texts()[0].find("recording a join failed: database is locked"), std::string::npos)
        << debug.Texts()[0];
    // The failed join left nothing behind, so the phone is still new.
    EXPECT_TRUE(history->RecordJoin(kPhone, 3)) << "the join that failed was not recorded";
}

TEST_F(HistoryTest, AFileThatIsNotOurHistoryIsRefusedAndLeftAsItIs) {
    // Each fixture writes the file at Path(); its folder exists.
    static const struct {
        const char* name;
        void (*make)(const std::string& path);
        const char* says;
    } kCases[] = {
        {"text", [](const std::string& path) { std::ofstream(path) << "name=Mia\nkey=secret\n"; },
         "is not a device history (not a database)"},
        {"another program's database",
         [](const std::string& path) {
             RunSql(path, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('x');");
         },
         "is another program's database"},
        {"an empty database another program marked as its own",
         [](const std::string& path) { RunSql(path, "PRAGMA application_id = 7;"); },
         "is another program's database"},
        {"a history that was never laid out",
         [](const std::string& path) { RunSql(path, "PRAGMA application_id = 1349993544;"); }, "is damaged"},
        {"a newer history",
         [](const std::string& path) {
             // Open lays out a current history, then user_version is raised to 3, past the layout
             // version 2 that opening leaves.
             std::string error;
             DeviceHistory::Open(path, error).reset();
             RunSql(path, "PRAGMA user_version = 3;");
         },
         "newer version"},
        {"a damaged history",
         [](const std::string& path) {
             std::string error;
             auto history = DeviceHistory::Open(path, error);
             // 200 devices with 100-byte labels grow the file past two 4096-byte spans, which the
             // ASSERT below checks.
             for (int i = 0; i < 200; ++i) {
                 history->RecordJoin(MacAddress{1, 2, 3, 4, 5, static_cast<unsigned char>(i)}, i);
                 history->Rename(MacAddress{1, 2, 3, 4, 5, static_cast<unsigned char>(i)},
                                 std::string(100, 'x'));
             }
             history.reset();
             // Every page past the first, which holds the header and the list of tables: the file still opens
             // as a history of ours, and its tables do not read.
             const auto size = std::filesystem::file_size(path);
             ASSERT_GT(size, 8192u);
             std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(4096);
             // Overwrites every byte from offset 4096 to the end with one fill byte.
             file << std::string(size - 4096, '\xA5');
         },
         "is damaged"},
    };
    // For each case the file is made, its bytes saved, and Open must return null, with an error
    // naming the cause and the path, and leave the bytes as they were. The file is removed so the
    // next case starts afresh.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(std::filesystem::path(Path()).parent_path());
        c.make(Path());
        const std::string before = ReadAll(Path());

        std::string error;
        EXPECT_EQ(DeviceHistory::Open(Path(), error), nullptr);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_NE(error.find(Path()), std::string::npos) << error;
        EXPECT_EQ(ReadAll(Path()), before);
        std::filesystem::remove(Path());
    }
}

TEST_F(HistoryTest, AHistoryThatCannotBeMadeSaysWhy) {
    // A plain file, which the second case then uses as if it were a folder.
    std::ofstream(m_folder.Path() + "/file") << "x";
    static const struct {
        std::string path;
        const char* says;
    } kCases[] = {
        {"", "no folder"},
        {m_folder.Path() + "/file/history.sqlite3", "cannot be opened: Not a directory"},
        {m_folder.Path(), "cannot be opened: Is a directory"},
    };
    // An empty path has no folder, a path through a file fails with ENOTDIR's text, and a folder
    // opened as the file fails with EISDIR's.
    for (const auto& c : kCases) {
        std::string error;
        EXPECT_EQ(DeviceHistory::Open(c.path, error), nullptr) << c.path;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// An absolute XDG_DATA_HOME is used as it stands; an empty, unset or relative one falls back to
// HOME's .local/share; with neither variable set the path is empty.
TEST(HistoryPathTest, FollowsTheUsersDataFolder) {
    static const struct {
        std::optional<std::string> data, home;
        std::string expected;
    } kCases[] = {
        {"/x/data", "/home/mia", "/x/data/pondwick/history.sqlite3"},
        {"", "/home/mia", "/home/mia/.local/share/pondwick/history.sqlite3"},
        {std::nullopt, "/home/mia", "/home/mia/.local/share/pondwick/history.sqlite3"},
        {"relative/data", "/home/mia", "/home/mia/.local/share/pondwick/history.sqlite3"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : kCases) {
        // Each pass sets both variables for the case, with std::nullopt meaning the variable is
        // unset.
        pondwick::test::ScopedEnv data("XDG_DATA_HOME", c.data);
        pondwick::test::ScopedEnv home("HOME", c.home);
        EXPECT_EQ(DeviceHistory::DefaultPath(), c.expected);
    }
}

} // namespace
} // namespace pondwick::history::test
