// What the service does about single devices: their counters (the sharing table's sets), sending one off
// (hostapd), and keeping one out (hostapd's deny list and a drop in the sharing table), with the list of
// blocked devices kept in the service's state folder across its restarts. Runs on the service's one thread.
#pragma once

#include "hostd/Config.h"
#include "hostd/HostedNetwork.h"
#include "hostd/Sharing.h"
#include "service/BlockList.h"
#include "service/DeviceRequests.h"

namespace pondwick::hostd {

class Devices final : public service::DeviceApi {
public:
    // Hands the list to `network` and `sharing`, which must outlive this object's use.
    Devices(const Config& config, HostedNetwork& network, Sharing& sharing);
    ~Devices() override;
    Devices(const Devices&) = delete;
    Devices& operator=(const Devices&) = delete;

    // Every device the sharing table counted since the share began; none while nothing is shared.
    DWORD QueryUsage(std::vector<wlansvc::DeviceCounters>& usage) override;
    DWORD Kick(const wlansvc::MacAddress& mac) override;
    // The list is written first; then hostapd and the table are told. A device in the list stays out of
    // every later start even when telling them failed (ERROR_GEN_FAILURE).
    DWORD Block(const wlansvc::MacAddress& mac) override;
    DWORD Unblock(const wlansvc::MacAddress& mac) override;
    DWORD QueryBlocked(std::vector<wlansvc::MacAddress>& blocked) override;

private:
    const Config& m_config;
    HostedNetwork& m_network;
    Sharing& m_sharing;
    service::BlockList m_blocked;
};

} // namespace pondwick::hostd
