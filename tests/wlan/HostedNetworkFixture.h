// A manager's world for tests: a simulated service hosted in the test process, reached through the real
// client library, with the code page and default-key setting under the test's control.
#pragma once

#include "platform/wlansvc/backend.h"
#include "platform/wlansvc/wlanapi.h"
#include "service/Text.h"
#include "sim/wlan/InProcessBackend.h"
#include "sim/wlan/WlanService.h"
#include "support/TestEnvironment.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

// A notification record filled by field: Windows' record holds more fields than the ones the service fills.
inline WLAN_NOTIFICATION_DATA NotificationData(DWORD source, DWORD code, DWORD size, PVOID data) {
    WLAN_NOTIFICATION_DATA record{};
    record.NotificationSource = source;
    record.NotificationCode = code;
    record.dwDataSize = size;
    record.pData = data;
    return record;
}

class HostedNetworkTest : public ::testing::Test {
protected:
    void SetUp() override { pondwick::wlansvc::SetBackendForTesting(&m_backend); }
    void TearDown() override { pondwick::wlansvc::SetBackendForTesting(nullptr); }

    static std::vector<BYTE> Mac(const char* text) {
        BYTE mac[6]{};
        EXPECT_TRUE(pondwick::service::ParseMac(text, mac)) << text;
        return std::vector<BYTE>(mac, mac + 6);
    }
    DWORD Join(const char* mac, const std::string& ip = {}, const std::string& name = {}) {
        return m_service.Join(Mac(mac).data(), ip, name);
    }
    // Whether a failure injected for `call` is still waiting, i.e. the service was not called.
    bool FaultStillPending(const char* call) { return m_service.TakeFault(call) != 0; }

    // No code page, default key or configuration file from the machine; what a test sets goes at the end.
    pondwick::test::IsolatedSettings m_settings;
    pondwick::sim::WlanService m_service;
    pondwick::sim::InProcessBackend m_backend{m_service};
};
