// The device history over SQLite. Only portable code lives here.
#include "history/DeviceHistory.h"

#include "history/HistoryFile.h"
#include "history/MacText.h"
#include "history/Statement.h"
#include "platform/os/debug.h"

#include <algorithm>
#include <limits>
#include <sqlite3.h>
#include <utility>

namespace pondwick::history {

namespace {

// Marks the file as ours in the database header, so that a database of another program at our path is never
// taken for an empty history and written into ("PwDH").
constexpr std::int64_t kApplicationId = 0x50774448;
// The layout below; a file from a later layout is refused rather than misread, one from an earlier layout is
// brought up to this one when it is opened.
constexpr std::int64_t kLayoutVersion = 2;
// How long a handle waits for another window's write to finish before its own call fails. Every write is a
// statement or a few (one refresh's readings) on a local file, and none waits on anything else while it holds
// the lock, so a wait this long means a stuck writer, not a busy one.
constexpr int kBusyMilliseconds = 3000;
constexpr std::int64_t kLargestTotal = std::numeric_limits<std::int64_t>::max();

constexpr const char* kLayout = R"(
CREATE TABLE devices (
    mac TEXT PRIMARY KEY NOT NULL,
    first_seen INTEGER NOT NULL,
    last_seen INTEGER NOT NULL,
    host_name TEXT NOT NULL DEFAULT '',
    ip TEXT NOT NULL DEFAULT '',
    label TEXT NOT NULL DEFAULT '',
    received INTEGER NOT NULL DEFAULT 0 CHECK (received >= 0),
    sent INTEGER NOT NULL DEFAULT 0 CHECK (sent >= 0),
    counted_received INTEGER NOT NULL DEFAULT 0 CHECK (counted_received >= 0),
    counted_sent INTEGER NOT NULL DEFAULT 0 CHECK (counted_sent >= 0)
) WITHOUT ROWID;
CREATE TABLE flags (
    key TEXT PRIMARY KEY NOT NULL,
    value INTEGER NOT NULL
) WITHOUT ROWID;
PRAGMA application_id = 1349993544;
PRAGMA user_version = 2;
)";
static_assert(kApplicationId == 1349993544 && kLayoutVersion == 2, "kLayout writes these numbers");

// Layout 1 added what each reading moved to the totals, so a window started again counted a joined device's
// traffic twice, and so did a second window; layout 2 keeps the machine's counters last added beside them.
constexpr const char* kFromLayout1 = R"(
ALTER TABLE devices ADD COLUMN counted_received INTEGER NOT NULL DEFAULT 0 CHECK (counted_received >= 0);
ALTER TABLE devices ADD COLUMN counted_sent INTEGER NOT NULL DEFAULT 0 CHECK (counted_sent >= 0);
PRAGMA user_version = 2;
)";

enum class Kind { Empty, Ours, Older, Newer, Foreign, Damaged, Unreadable };

// What the file holds, and for a file that cannot be read, the database's code and reason.
struct Verdict {
    Kind kind;
    int code = SQLITE_OK;
    std::string reason = {};
};

Verdict Failure(int code, std::string reason) {
    const Kind kind = code == SQLITE_NOTADB || code == SQLITE_CORRUPT ? Kind::Damaged : Kind::Unreadable;
    return Verdict{kind, code, std::move(reason)};
}

// Judged from the file's header and its tables only.
Verdict Inspect(sqlite3* database) {
    Statement header(database, "SELECT (SELECT application_id FROM pragma_application_id),"
                               " (SELECT user_version FROM pragma_user_version),"
                               " (SELECT count(*) FROM sqlite_schema)");
    if (!header.Next()) {
        return Failure(header.Code(), header.Message());
    }
    const std::int64_t application = header.Int(0), version = header.Int(1), tables = header.Int(2);
    if (application == 0 && version == 0 && tables == 0) {
        return Verdict{Kind::Empty};
    }
    if (application != kApplicationId) {
        return Verdict{Kind::Foreign};
    }
    if (version == kLayoutVersion) {
        return Verdict{Kind::Ours};
    }
    if (version > kLayoutVersion) {
        return Verdict{Kind::Newer};
    }
    // Layout 1 is the only earlier one; a file of ours without a layout was never laid out whole.
    return version == 1 ? Verdict{Kind::Older} : Verdict{Kind::Damaged, SQLITE_CORRUPT};
}

// Lays out an empty file (`found` Empty, `sql` the layout) or brings one of an earlier layout up to this one
// (Older, the change from it), in one transaction. Two windows may find the same file so at once: the write
// lock is taken before looking again, so that the second finds the first's work done.
Verdict ChangeIfStill(sqlite3* database, Kind found, const char* sql) {
    if (const int result = Execute(database, "BEGIN IMMEDIATE"); result != SQLITE_OK) {
        return Failure(result, sqlite3_errmsg(database));
    }
    Verdict verdict = Inspect(database);
    if (verdict.kind == found) {
        int result = Execute(database, sql);
        if (result == SQLITE_OK) {
            result = Execute(database, "COMMIT");
        }
        verdict = result == SQLITE_OK ? Verdict{Kind::Ours} : Failure(result, sqlite3_errmsg(database));
    }
    if (sqlite3_get_autocommit(database) == 0) {
        Execute(database, "ROLLBACK");
    }
    return verdict;
}

// Reads the whole file once at opening, so that a damaged file is refused whole rather than failing a call
// here and there later.
Verdict Check(sqlite3* database) {
    Statement check(database, "PRAGMA quick_check(1)");
    if (check.Next()) {
        return check.Text(0) == "ok" ? Verdict{Kind::Ours} : Verdict{Kind::Damaged, SQLITE_CORRUPT};
    }
    return Failure(check.Code(), check.Message());
}

std::string Refusal(const std::string& path, const Verdict& verdict) {
    const std::string untouched = "; it was left as it is.";
    switch (verdict.kind) {
    case Kind::Foreign:
        return "The file " + path + " is another program's database, not a device history" + untouched;
    case Kind::Newer:
        return "The device history " + path + " was written by a newer version of this program" + untouched;
    case Kind::Damaged:
        if (verdict.code == SQLITE_NOTADB) {
            return "The file " + path + " is not a device history (not a database)" + untouched;
        }
        return "The device history " + path + " is damaged" + untouched;
    default:
        return "The device history " + path + " cannot be read: " + verdict.reason + ".";
    }
}

// Says in the debug output that `what` failed, with the database's own reason.
void Report(std::string_view what, const Statement& failed) {
    const std::string text = "Device history: " + std::string(what) + " failed: " + failed.Message();
    OutputDebugStringA(text.c_str());
}

std::int64_t Clamped(std::uint64_t value) {
    return static_cast<std::int64_t>(std::min<std::uint64_t>(value, kLargestTotal));
}

// A device's totals and the machine's counters last added to them.
struct Tally {
    std::uint64_t received = 0, sent = 0;
    std::uint64_t countedReceived = 0, countedSent = 0;
    bool operator==(const Tally&) const = default;
};

std::uint64_t CappedSum(std::uint64_t total, std::uint64_t more) {
    return more > kLargestTotal - total ? kLargestTotal : total + more;
}

// What a reading of the machine's counters (each at most kLargestTotal) makes of a device's tally. A counter
// above its mark adds what it grew by. A new hotspot starts all of a device's counters again: when every
// counter that had counted something is below its mark, the reading counts whole. One counter alone below its
// mark is a reading that missed it (the device's address not known at that moment): it is left as it was.
Tally Count(const Tally& before, std::uint64_t received, std::uint64_t sent) {
    const bool receivedBack = received < before.countedReceived, sentBack = sent < before.countedSent;
    const bool beganAgain = (receivedBack || sentBack) && (receivedBack || before.countedReceived == 0) &&
                            (sentBack || before.countedSent == 0);
    Tally after = before;
    if (!receivedBack || beganAgain) {
        after.received =
            CappedSum(before.received, receivedBack ? received : received - before.countedReceived);
        after.countedReceived = received;
    }
    if (!sentBack || beganAgain) {
        after.sent = CappedSum(before.sent, sentBack ? sent : sent - before.countedSent);
        after.countedSent = sent;
    }
    return after;
}

// The columns of the two selects below, in their order.
DeviceRecord RecordOf(const Statement& row, const MacAddress& mac) {
    DeviceRecord record;
    record.mac = mac;
    record.firstSeen = row.Int(1);
    record.lastSeen = row.Int(2);
    record.hostName = row.Text(3);
    record.ip = row.Text(4);
    record.label = row.Text(5);
    record.received = static_cast<std::uint64_t>(std::max<std::int64_t>(row.Int(6), 0));
    record.sent = static_cast<std::uint64_t>(std::max<std::int64_t>(row.Int(7), 0));
    return record;
}

} // namespace

std::string DeviceHistory::DefaultPath() {
    return DefaultHistoryPath();
}

std::unique_ptr<DeviceHistory> DeviceHistory::Open(const std::string& path, std::string& error) {
    if (!PrepareHistoryFile(path, error)) {
        return nullptr;
    }
    sqlite3* database = nullptr;
    // The handle is made even when opening fails, and must be closed then too.
    const int opened = sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<DeviceHistory> history(new DeviceHistory(database));
    if (opened != SQLITE_OK) {
        error = "The device history " + path + " cannot be opened: " +
                (database != nullptr ? sqlite3_errmsg(database) : sqlite3_errstr(opened)) + ".";
        return nullptr;
    }
    sqlite3_busy_timeout(database, kBusyMilliseconds);

    Verdict verdict = Inspect(database);
    if (verdict.kind == Kind::Empty) {
        verdict = ChangeIfStill(database, Kind::Empty, kLayout);
    }
    const bool older = verdict.kind == Kind::Older;
    if (verdict.kind == Kind::Ours || older) {
        verdict = Check(database);
    }
    if (verdict.kind == Kind::Ours && older) {
        verdict = ChangeIfStill(database, Kind::Older, kFromLayout1);
    }
    if (verdict.kind != Kind::Ours) {
        error = Refusal(path, verdict);
        return nullptr;
    }
    // Usage is added every refresh for every device: with a write-ahead log those writes do not each wait for
    // the disk. Where the file system cannot share the log's memory the file keeps its rollback journal,
    // which is slower but as safe.
    Execute(database, "PRAGMA journal_mode = WAL");
    Execute(database, "PRAGMA synchronous = NORMAL");
    return history;
}

DeviceHistory::DeviceHistory(sqlite3* database)
    : m_database(database), m_statements(std::make_unique<StatementCache>(database)) {}

DeviceHistory::~DeviceHistory() {
    // The database closes only once no statement of it is left.
    m_statements.reset();
    sqlite3_close(m_database);
}

DeviceHistory::Batch DeviceHistory::BeginBatch() {
    if (sqlite3_get_autocommit(m_database) == 0) {
        return Batch(nullptr);
    }
    // The write lock at once: a transaction that began reading could not always take it later, and would fail
    // its first write instead of waiting for the other window.
    if (Execute(m_database, "BEGIN IMMEDIATE") != SQLITE_OK) {
        OutputDebugStringA(
            (std::string("Device history: beginning a batch failed: ") + sqlite3_errmsg(m_database)).c_str());
        return Batch(nullptr);
    }
    return Batch(m_database);
}

DeviceHistory::Batch::Batch(Batch&& other) noexcept : m_database(std::exchange(other.m_database, nullptr)) {}

DeviceHistory::Batch::~Batch() {
    if (m_database == nullptr) {
        return;
    }
    if (Execute(m_database, "COMMIT") != SQLITE_OK) {
        OutputDebugStringA(
            (std::string("Device history: committing a batch failed: ") + sqlite3_errmsg(m_database))
                .c_str());
        Execute(m_database, "ROLLBACK");
    }
}

bool DeviceHistory::RecordJoin(const MacAddress& mac, std::int64_t now) {
    const std::string key = MacText(mac);
    // The insert alone decides: of two handles recording the same first join, only one inserts.
    Statement insert(*m_statements, "INSERT INTO devices (mac, first_seen, last_seen) VALUES (?1, ?2, ?2)"
                                    " ON CONFLICT (mac) DO NOTHING");
    if (!insert.Bind(1, key).Bind(2, now).Run()) {
        Report("recording a join", insert);
        return false;
    }
    if (sqlite3_changes(m_database) == 1) {
        return true;
    }
    Statement update(*m_statements, "UPDATE devices SET last_seen = ?2 WHERE mac = ?1");
    if (!update.Bind(1, key).Bind(2, now).Run()) {
        Report("recording a join", update);
    }
    return false;
}

void DeviceHistory::RecordSeen(const MacAddress& mac, const std::string& hostName, const std::string& ip,
                               std::int64_t now) {
    Statement update(*m_statements, "UPDATE devices SET last_seen = ?4,"
                                    " host_name = CASE WHEN ?2 = '' THEN host_name ELSE ?2 END,"
                                    " ip = CASE WHEN ?3 = '' THEN ip ELSE ?3 END"
                                    " WHERE mac = ?1");
    if (!update.Bind(1, MacText(mac)).Bind(2, hostName).Bind(3, ip).Bind(4, now).Run()) {
        Report("recording a device's name and address", update);
    }
}

std::int64_t DeviceHistory::BeginReading() const {
    Statement version(*m_statements, "PRAGMA data_version");
    return version.Next() ? version.Int(0) : -1;
}

bool DeviceHistory::AddReadings(std::int64_t begun, const std::vector<Reading>& readings) {
    if (readings.empty()) {
        return true;
    }
    // Within a batch, a savepoint of its transaction, which holds the write lock already.
    const bool ownTransaction = sqlite3_get_autocommit(m_database) != 0;
    if (Execute(m_database, ownTransaction ? "BEGIN IMMEDIATE" : "SAVEPOINT readings") != SQLITE_OK) {
        OutputDebugStringA(
            (std::string("Device history: adding usage failed: ") + sqlite3_errmsg(m_database)).c_str());
        return false;
    }
    // Another window that wrote meanwhile may have added a reading taken after this one: this one is dropped,
    // and the next, which counts from whatever was added, loses nothing.
    bool added = begun >= 0 && BeginReading() == begun;
    for (const Reading& reading : readings) {
        if (!added) {
            break;
        }
        const std::string key = MacText(reading.mac);
        Statement select(*m_statements, "SELECT received, sent, counted_received, counted_sent FROM devices"
                                        " WHERE mac = ?1");
        select.Bind(1, key);
        if (!select.Next()) {
            // A device not in the history is not added.
            added = select.Ok() && !select.Failed();
            if (!added) {
                Report("adding usage", select);
            }
            continue;
        }
        const auto column = [&select](int index) { return static_cast<std::uint64_t>(select.Int(index)); };
        const Tally before{column(0), column(1), column(2), column(3)};
        const Tally after = Count(before, std::min<std::uint64_t>(reading.received, kLargestTotal),
                                  std::min<std::uint64_t>(reading.sent, kLargestTotal));
        if (after == before) {
            continue;
        }
        Statement update(*m_statements, "UPDATE devices SET received = ?2, sent = ?3, counted_received = ?4,"
                                        " counted_sent = ?5 WHERE mac = ?1");
        added = update.Bind(1, key)
                    .Bind(2, Clamped(after.received))
                    .Bind(3, Clamped(after.sent))
                    .Bind(4, Clamped(after.countedReceived))
                    .Bind(5, Clamped(after.countedSent))
                    .Run();
        if (!added) {
            Report("adding usage", update);
        }
    }
    if (added && Execute(m_database, ownTransaction ? "COMMIT" : "RELEASE readings") == SQLITE_OK) {
        return true;
    }
    Execute(m_database, ownTransaction ? "ROLLBACK" : "ROLLBACK TO readings; RELEASE readings");
    return false;
}

bool DeviceHistory::Rename(const MacAddress& mac, const std::string& label) {
    Statement update(*m_statements, "UPDATE devices SET label = ?2 WHERE mac = ?1");
    if (!update.Bind(1, MacText(mac)).Bind(2, label).Run()) {
        Report("renaming a device", update);
        return false;
    }
    return sqlite3_changes(m_database) == 1;
}

bool DeviceHistory::Forget(const MacAddress& mac) {
    Statement remove(*m_statements, "DELETE FROM devices WHERE mac = ?1");
    if (!remove.Bind(1, MacText(mac)).Run()) {
        Report("forgetting a device", remove);
        return false;
    }
    return true;
}

bool DeviceHistory::Clear() {
    Statement remove(*m_statements, "DELETE FROM devices");
    if (!remove.Run()) {
        Report("clearing the history", remove);
        return false;
    }
    return true;
}

std::vector<DeviceRecord> DeviceHistory::All() const {
    Statement select(*m_statements, "SELECT mac, first_seen, last_seen, host_name, ip, label, received, sent"
                                    " FROM devices ORDER BY last_seen DESC, mac");
    std::vector<DeviceRecord> records;
    while (select.Next()) {
        // A row someone wrote by hand with an address we cannot read names no device of ours.
        if (const std::optional<MacAddress> mac = ParseMacText(select.Text(0))) {
            records.push_back(RecordOf(select, *mac));
        }
    }
    if (select.Failed()) {
        Report("reading the history", select);
        return {};
    }
    return records;
}

std::optional<DeviceRecord> DeviceHistory::Find(const MacAddress& mac) const {
    Statement select(*m_statements, "SELECT mac, first_seen, last_seen, host_name, ip, label, received, sent"
                                    " FROM devices WHERE mac = ?1");
    if (select.Bind(1, MacText(mac)).Next()) {
        return RecordOf(select, mac);
    }
    if (select.Failed()) {
        Report("looking a device up", select);
    }
    return std::nullopt;
}

bool DeviceHistory::GetFlag(std::string_view key, bool byDefault) const {
    Statement select(*m_statements, "SELECT value FROM flags WHERE key = ?1");
    if (select.Bind(1, key).Next()) {
        return select.Int(0) != 0;
    }
    if (select.Failed()) {
        Report("reading a switch", select);
    }
    return byDefault;
}

void DeviceHistory::SetFlag(std::string_view key, bool value) {
    Statement upsert(*m_statements, "INSERT INTO flags (key, value) VALUES (?1, ?2)"
                                    " ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    if (!upsert.Bind(1, key).Bind(2, std::int64_t{value ? 1 : 0}).Run()) {
        Report("setting a switch", upsert);
    }
}

} // namespace pondwick::history
