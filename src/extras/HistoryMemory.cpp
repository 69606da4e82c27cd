// The device history over its database file. POSIX builds only, where the history library is.
#include "extras/DeviceMemory.h"
#include "extras/HistoryBox.h"
#include "history/DeviceHistory.h"
#include "platform/os/codepage.h"

#include <ctime>

namespace pondwick::extras {

namespace {

// Adapts the history library to DeviceMemory: it converts UTF-16 text to UTF-8 and back, stamps
// each record with the current time, and owns the DeviceHistory.
class HistoryMemory final : public DeviceMemory {
public:
    explicit HistoryMemory(std::unique_ptr<history::DeviceHistory> history) : m_history(std::move(history)) {}

    // The returned flag is what WindowExtras passes to the alerts as isNew.
    bool RecordJoin(const devices::MacAddress& mac) override { return m_history->RecordJoin(mac, Now()); }
    void RecordSeen(const devices::MacAddress& mac, const CString& hostName, const CString& ip) override {
        m_history->RecordSeen(mac, os::Utf16ToUtf8(hostName), os::Utf16ToUtf8(ip), Now());
    }
    std::int64_t BeginReading() override { return m_history->BeginReading(); }
    // `begun` is the value BeginReading returned before the usage query, passed through unchanged;
    // each reading keeps its MAC and received and sent counts.
    void AddReadings(std::int64_t begun, const std::vector<devices::DeviceUsage>& readings) override {
        std::vector<history::DeviceHistory::Reading> converted;
        converted.reserve(readings.size());
        for (const devices::DeviceUsage& reading : readings) {
            converted.push_back({reading.mac, reading.received, reading.sent});
        }
        m_history->AddReadings(begun, converted);
    }
    // An unknown MAC gives an empty name; otherwise the label wins over the host name, the same
    // rule the History box's Name column uses.
    CString NameOf(const devices::MacAddress& mac) const override {
        const auto record = m_history->Find(mac);
        if (!record.has_value()) {
            return {};
        }
        return os::Utf8ToUtf16(!record->label.empty() ? record->label : record->hostName);
    }
    bool GetFlag(std::string_view key, bool byDefault) const override {
        return m_history->GetFlag(key, byDefault);
    }
    void SetFlag(std::string_view key, bool value) override { m_history->SetFlag(key, value); }
    void ShowBox(CWnd& owner) override {
        CHistoryDlg box(&owner, *m_history);
        box.DoModal();
    }

private:
    // Whole seconds from std::time; the History box shows these in local time and leaves
    // non-positive values blank.
    static std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

    std::unique_ptr<history::DeviceHistory> m_history;
};

} // namespace

// Both failures set `why` and return null: no default path, or an Open error converted to UTF-16.
// The window then runs without a history.
std::unique_ptr<DeviceMemory> DeviceMemory::Open(CString& why) {
    const std::string path = history::DeviceHistory::DefaultPath();
    if (path.empty()) {
        why = TEXT("There is no folder for the history: neither XDG_DATA_HOME nor HOME names one.");
        return nullptr;
    }
    std::string error;
    auto opened = history::DeviceHistory::Open(path, error);
    if (!opened) {
        why = os::Utf8ToUtf16(error);
        return nullptr;
    }
    return std::make_unique<HistoryMemory>(std::move(opened));
}

} // namespace pondwick::extras
