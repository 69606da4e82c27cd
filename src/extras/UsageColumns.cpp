#include "extras/UsageColumns.h"

#include "clients/WlanDevice.h"
#include "extras/Texts.h"

#include <algorithm>
#include <cstring>

namespace pondwick::extras {

namespace {

enum Column { kReceived = kFirstUsageColumn, kSent, kRate, kConnected };

devices::MacAddress MacOf(const CWlanDevice& device) {
    devices::MacAddress mac{};
    std::memcpy(mac.data(), device.m_MacAddress, mac.size());
    return mac;
}

} // namespace

UsageColumns::UsageColumns(CListCtrl& list, bool counted, Query query, Clock clock, OnRead onRead)
    : m_list(list), m_counted(counted), m_query(std::move(query)), m_clock(std::move(clock)),
      m_onRead(std::move(onRead)) {}

const WCHAR* UsageColumns::NotCountedText() {
    return TEXT("not counted");
}

void UsageColumns::AddColumns() {
    CRect rect;
    m_list.GetClientRect(&rect);
    // Narrower than the list's own three, whose widths fill the list.
    const int width = (rect.right - rect.left) / 4;
    m_list.InsertColumn(kReceived, TEXT("Received"), LVCFMT_LEFT, width);
    m_list.InsertColumn(kSent, TEXT("Sent"), LVCFMT_LEFT, width);
    m_list.InsertColumn(kRate, TEXT("Rate"), LVCFMT_LEFT, width);
    m_list.InsertColumn(kConnected, TEXT("Connected"), LVCFMT_LEFT, width);
    m_addedWidth = 4 * width;
}

UsageColumns::Device* UsageColumns::Find(const devices::MacAddress& mac) {
    const auto found = std::find_if(m_devices.begin(), m_devices.end(),
                                    [&](const Device& device) { return device.mac == mac; });
    return found != m_devices.end() ? &*found : nullptr;
}

void UsageColumns::OnJoined(const devices::MacAddress& mac) {
    // A MAC joined twice without leaving keeps its first time, as its first row does.
    if (Device* device = Find(mac); device != nullptr) {
        ++device->rows;
        return;
    }
    m_devices.push_back({mac, m_clock(), 1});
}

void UsageColumns::OnLeft(const devices::MacAddress& mac) {
    Device* device = Find(mac);
    if (device != nullptr && --device->rows <= 0) {
        m_devices.erase(m_devices.begin() + (device - m_devices.data()));
    }
}

void UsageColumns::OnTick() {
    const auto now = m_clock();
    // The timer ticks every half second, never exactly: a little short of the period counts as the period.
    if (m_everShown && now - m_lastShown < kUsagePeriod * 9 / 10) {
        return;
    }
    if (m_counted && !m_devices.empty() && (!m_lastFailed || now - m_lastAsked >= kUsageRetryPeriod)) {
        m_lastAsked = now;
        m_lastFailed = !Read(now);
    }
    m_lastShown = now;
    m_everShown = true;
    Show(now);
}

bool UsageColumns::Read(std::chrono::steady_clock::time_point now) {
    std::vector<devices::DeviceUsage> usage;
    // A machine that cannot answer now leaves the cells as they were.
    if (m_query(usage) != 0) {
        return false;
    }
    // The rate is over the time since the last reading, however long the machine did not answer.
    const double seconds = std::chrono::duration<double>(now - m_lastReading).count();
    m_lastReading = now;
    std::vector<devices::DeviceUsage> joined;
    for (Device& device : m_devices) {
        const auto found = std::find_if(usage.begin(), usage.end(), [&](const devices::DeviceUsage& one) {
            return one.mac == device.mac;
        });
        // The machine counts a device from its first packet: one it does not list has moved nothing yet.
        const devices::DeviceUsage reading = found != usage.end() ? *found : devices::DeviceUsage{device.mac};
        // Counters start again with a new hotspot: a smaller reading is all new.
        const auto moved = [](std::uint64_t before, std::uint64_t after) {
            return after >= before ? after - before : after;
        };
        const std::uint64_t received = moved(device.received, reading.received);
        const std::uint64_t sent = moved(device.sent, reading.sent);
        device.rate = device.read && seconds > 0 ? static_cast<double>(received + sent) / seconds : 0;
        device.received = reading.received;
        device.sent = reading.sent;
        device.read = true;
        if (found != usage.end()) {
            joined.push_back(reading);
        }
    }
    if (m_onRead) {
        m_onRead(joined);
    }
    return true;
}

void UsageColumns::Show(std::chrono::steady_clock::time_point now) {
    const int count = m_list.GetItemCount();
    for (int row = 0; row < count; ++row) {
        const auto* rowDevice = reinterpret_cast<const CWlanDevice*>(m_list.GetItemData(row));
        const Device* device = rowDevice != nullptr ? Find(MacOf(*rowDevice)) : nullptr;
        if (device == nullptr) {
            continue;
        }
        if (!m_counted) {
            for (const int column : {kReceived, kSent, kRate}) {
                m_list.SetItemText(row, column, NotCountedText());
            }
        } else if (device->read) {
            m_list.SetItemText(row, kReceived, FormatBytes(device->received));
            m_list.SetItemText(row, kSent, FormatBytes(device->sent));
            m_list.SetItemText(row, kRate, FormatRate(device->rate));
        }
        const auto joined = std::chrono::duration_cast<std::chrono::seconds>(now - device->joined).count();
        m_list.SetItemText(row, kConnected, FormatDuration(joined));
    }
}

} // namespace pondwick::extras
