// The client list's usage columns: what each joined device received and sent, its rate now, and how long it
// has been joined, after the list's own three columns.
#pragma once

#include "platform/devices/devices.h"
#include "platform/ui/controls.h"

#include <chrono>
#include <functional>
#include <vector>

namespace pondwick::extras {

// The first column this adds; the three before it are the list's own.
inline constexpr int kFirstUsageColumn = 3;
// How often the machine is asked: the window's refresh ticks twice as often.
inline constexpr std::chrono::milliseconds kUsagePeriod{1000};
// After a reading fails (the service restarting, or not answering within its timeout, which the window thread
// waits out), the next is this much later: a service that hangs costs the window one wait now and then,
// never one a second.
inline constexpr std::chrono::milliseconds kUsageRetryPeriod{15000};

// Window thread only.
class UsageColumns {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Query = std::function<DWORD(std::vector<devices::DeviceUsage>&)>;
    // Each answer of the machine, for whoever keeps totals: the counters of the joined devices it counts.
    using OnRead = std::function<void(const std::vector<devices::DeviceUsage>&)>;

    // `counted`: whether the machine counts at all; where it does not, the cells say so.
    UsageColumns(CListCtrl& list, bool counted, Query query, Clock clock, OnRead onRead);

    void AddColumns();
    // How much wider the list must be to show the added columns beside its own, in pixels.
    int AddedWidth() const { return m_addedWidth; }
    void OnJoined(const devices::MacAddress& mac);
    void OnLeft(const devices::MacAddress& mac);
    // The refresh timer: asks the machine once a period and rewrites the cells. Blocks for the machine's
    // answer (a round trip to the local service).
    void OnTick();

    // The text where the machine counts nothing.
    static const WCHAR* NotCountedText();

private:
    struct Device {
        devices::MacAddress mac{};
        std::chrono::steady_clock::time_point joined;
        int rows = 0;      // rows with this MAC in the list
        bool read = false; // a reading has been taken since the device joined
        std::uint64_t received = 0;
        std::uint64_t sent = 0;
        double rate = 0; // bytes a second in both directions over the last period
    };

    Device* Find(const devices::MacAddress& mac);
    // False when the machine could not answer.
    bool Read(std::chrono::steady_clock::time_point now);
    void Show(std::chrono::steady_clock::time_point now);

    CListCtrl& m_list;
    bool m_counted;
    Query m_query;
    Clock m_clock;
    OnRead m_onRead;
    std::vector<Device> m_devices;
    std::chrono::steady_clock::time_point m_lastShown{};   // the last tick that did anything
    std::chrono::steady_clock::time_point m_lastReading{}; // the last reading the machine gave
    std::chrono::steady_clock::time_point m_lastAsked{};
    bool m_everShown = false;
    int m_addedWidth = 0;
    bool m_lastFailed = false;
};

} // namespace pondwick::extras
