// A sink that records every call as a line, and lets a test wait for a number of calls without sleeping.
#pragma once

#include "core/WlanStation.h"
#include "wlan/HostedNetworkNotificationSink.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

class RecordingSink final : public CHostedNetworkNotificationSink {
public:
    void NotifyNetworkStarted() override { Record("started"); }
    void NotifyNetworkStopped() override { Record("stopped"); }
    void NotifyNetworkUnavailable() override { Record("unavailable"); }
    void NotifyNetworkAvailable() override { Record("available"); }
    void NotifyStationJoined(CWlanStation* station) override { Record("joined " + Mac(station), station); }
    void NotifyStationLeft(CWlanStation* station) override { Record("left " + Mac(station), station); }

    // Blocks until at least `count` calls have been recorded; returns them all.
    std::vector<std::string> WaitFor(std::size_t count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_calls.size() >= count; });
        return m_calls;
    }
    std::vector<std::string> Calls() {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // The station object each joined/left call carried, in order.
    std::vector<const CWlanStation*> Stations() {
        std::lock_guard lock(m_mutex);
        return m_stations;
    }

    static std::string Mac(const CWlanStation* station) {
        static const char kDigits[] = "0123456789ABCDEF";
        std::string text;
        for (int i = 0; i < 6; ++i) {
            text += kDigits[station->m_MacAddress[i] >> 4];
            text += kDigits[station->m_MacAddress[i] & 0xF];
            if (i < 5) {
                text += '-';
            }
        }
        return text;
    }

private:
    void Record(std::string call, const CWlanStation* station = nullptr) {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
        if (station != nullptr) {
            m_stations.push_back(station);
        }
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_calls;            // guarded by m_mutex
    std::vector<const CWlanStation*> m_stations; // guarded by m_mutex
};
