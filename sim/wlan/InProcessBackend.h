// A wireless-service backend that reaches a simulated service hosted in the same process: what tests use
// so that they need no service process.
#pragma once

#include "platform/wlansvc/backend.h"
#include "sim/wlan/WlanService.h"

namespace pondwick::sim {

class InProcessBackend final : public wlansvc::Backend {
public:
    // The service must outlive every session opened here.
    explicit InProcessBackend(WlanService& service) : m_service(service) {}

    DWORD Open(wlansvc::NotificationListener* listener, std::unique_ptr<wlansvc::Session>& session) override;
    DWORD TakeFault(std::string_view call) override { return m_service.TakeFault(call); }
    DWORD Diagnose(std::vector<wlansvc::protocol::DiagnosisCheck>& checks) override {
        checks = m_service.Diagnose();
        return 0;
    }
    DWORD QueryUsage(std::vector<wlansvc::DeviceCounters>& usage) override {
        return m_service.QueryUsage(usage);
    }
    DWORD Kick(const wlansvc::MacAddress& mac) override { return m_service.Kick(mac); }
    DWORD Block(const wlansvc::MacAddress& mac) override { return m_service.Block(mac); }
    DWORD Unblock(const wlansvc::MacAddress& mac) override { return m_service.Unblock(mac); }
    DWORD QueryBlocked(std::vector<wlansvc::MacAddress>& blocked) override {
        return m_service.QueryBlocked(blocked);
    }

private:
    WlanService& m_service;
};

} // namespace pondwick::sim
