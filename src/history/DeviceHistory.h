// The devices that have joined this user's hotspot, remembered across runs in one file of the user's, and the
// window's own switches beside them. Only portable declarations live here.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace pondwick::history {

class StatementCache;

using MacAddress = std::array<unsigned char, 6>;

struct DeviceRecord {
    MacAddress mac{};
    std::int64_t firstSeen = 0, lastSeen = 0; // Unix seconds
    std::string hostName;                     // the last host name seen (UTF-8), empty if none yet
    std::string ip;                           // the last IP address seen
    std::string label;                        // the user's own name for it ("Mia's phone"), empty if none
    std::uint64_t received = 0, sent = 0;     // totals over all its visits, bytes
};

// One open history file. Several handles, in one process or in several windows of the user, may share a file:
// each change is one transaction (or part of a batch, below), and a handle waits a little for another's write
// rather than fail. A handle is used by one thread at a time.
//
// No call throws. A write that fails (a full disk, a file locked too long) returns false, or is dropped, and
// says why in the debug output; the window goes on without it.
class DeviceHistory {
public:
    // $XDG_DATA_HOME/pondwick/history.sqlite3, or ~/.local/share/pondwick/history.sqlite3 when XDG_DATA_HOME
    // is unset, empty or not absolute; empty when neither names a folder.
    static std::string DefaultPath();

    // Opens the history at `path`, or creates it there (its missing folders 0700, the file 0600). Returns
    // null with `error` set to one sentence when it cannot: among other reasons when the file is not a
    // database, is damaged, or is some other program's database. Such a file is left exactly as it was.
    static std::unique_ptr<DeviceHistory> Open(const std::string& path, std::string& error);

    ~DeviceHistory();
    DeviceHistory(const DeviceHistory&) = delete;
    DeviceHistory& operator=(const DeviceHistory&) = delete;

    // A device joined now. Returns true when it was never seen before (the new-device alert's decision): a
    // forgotten or cleared device counts as new again. Of several handles recording the same first join, one
    // gets true. False when the history cannot be written, so that a failing file never raises alerts.
    bool RecordJoin(const MacAddress& mac, std::int64_t now);
    // What the device is called and where it is now. An empty name or address keeps the last one known. A
    // device that is not in the history (never joined, or forgotten while connected) is not added.
    void RecordSeen(const MacAddress& mac, const std::string& hostName, const std::string& ip,
                    std::int64_t now);
    // Readings of the machine's counters for the joined devices (bytes since it began counting each): the
    // file as it stands before the machine is asked, to be handed back with what it answered.
    struct Reading {
        MacAddress mac{};
        std::uint64_t received = 0, sent = 0;
    };
    std::int64_t BeginReading() const;
    // What each device's counters grew by since the reading last added, by this handle or another, goes into
    // its totals, which stop at the largest value the file holds (2^63 - 1) rather than wrap. Counters that
    // all went back began again (a new hotspot) and count whole; one alone that went back is left as it was
    // until it is read again. All or none: false when the write failed, or when another handle wrote since
    // `begun` (its reading may be newer than these); the next reading then counts what these would have.
    // Devices not in the history are not added.
    //
    // So each byte counts once however many windows read one machine. Counters that begin again and pass
    // the last reading before any window reads them lose that reading's amount.
    bool AddReadings(std::int64_t begun, const std::vector<Reading>& readings);
    // Gives the device the user's own name; an empty label removes it. False when the device is not in the
    // history or the write failed.
    bool Rename(const MacAddress& mac, const std::string& label);
    // True when the history no longer holds the device (whether or not it did); false when the write failed.
    bool Forget(const MacAddress& mac);
    // Forgets every device; the switches stay. False when the write failed.
    bool Clear();

    // Makes the calls of this handle while it lives one transaction, so that a refresh that records every
    // device writes the file once rather than once a call, and another window sees all of it or none. It
    // holds the file's write lock until it ends: keep it to one refresh. Within a batch, a batch begins
    // nothing. When the transaction cannot begin, the calls are made one by one as without it; when it cannot
    // be committed, its changes are dropped and the debug output says so. It ends before its handle does.
    class Batch {
    public:
        Batch(Batch&& other) noexcept;
        Batch& operator=(Batch&&) = delete;
        ~Batch();

    private:
        friend class DeviceHistory;
        explicit Batch(sqlite3* database) : m_database(database) {}
        sqlite3* m_database; // the handle's, while this batch's transaction is open; else null
    };
    [[nodiscard]] Batch BeginBatch();

    // Every device, the last seen first. Empty when the file cannot be read.
    std::vector<DeviceRecord> All() const;
    std::optional<DeviceRecord> Find(const MacAddress& mac) const;

    // The window's own switches (new-device alerts, close to the tray), kept in the same file. A switch never
    // set, or one that cannot be read, has `byDefault`.
    bool GetFlag(std::string_view key, bool byDefault) const;
    void SetFlag(std::string_view key, bool value);

private:
    explicit DeviceHistory(sqlite3* database);

    sqlite3* m_database;                          // owned; closed by the destructor
    std::unique_ptr<StatementCache> m_statements; // over m_database; gone before it is closed
};

} // namespace pondwick::history
