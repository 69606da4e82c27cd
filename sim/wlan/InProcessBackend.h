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

private:
    WlanService& m_service;
};

} // namespace pondwick::sim
