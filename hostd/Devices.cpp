/*
 * Serves the per-device requests on top of the hosted network, the sharing table and a block list
 * stored beside the state file. The constructor hands the list to both sides, which consult it
 * while the object lives, and the destructor takes it back. Counters come from the table's upload
 * and download sets, matched to devices through the network's peers, the ARP table and the DHCP
 * leases. Blocking writes the list first and then tells hostapd and the table.
 */
#include "hostd/Devices.h"

#include "hostd/Log.h"
#include "hostd/NatRules.h"
#include "hostd/Neighbours.h"
#include "hostd/RuntimeFiles.h"
#include "hostd/UsageCounters.h"
#include "platform/win/errors.h"
#include "service/Text.h"

#include <algorithm>
#include <ctime>
#include <unistd.h>

namespace pondwick::hostd {

Devices::Devices(const Config& config, HostedNetwork& network, Sharing& sharing)
    : m_config(config), m_network(network), m_sharing(sharing),
      m_blocked(service::BlockFilePath(config.stateFile)) {
    // hostapd is pointed at the file at every start, and refuses to start on a file that is missing.
    if (access(m_blocked.Path().c_str(), F_OK) != 0 && !m_blocked.Save()) {
        Log("cannot write %s: blocked devices are kept out only while the service runs",
            m_blocked.Path().c_str());
    }
    // The lambda captures this, which is why the destructor clears the check and the list pointer
    // before the object goes away.
    m_network.SetBlockedCheck([this](const StationAddress& station) { return m_blocked.Contains(station); });
    m_sharing.UseBlockList(&m_blocked);
}

Devices::~Devices() {
    m_network.SetBlockedCheck({});
    m_sharing.UseBlockList(nullptr);
}

DWORD Devices::QueryUsage(std::vector<wlansvc::DeviceCounters>& usage) {
    usage.clear();
    if (!m_sharing.Applied()) {
        return ERROR_SUCCESS;
    }
    // Straight from the kernel; nft's own listing is the slower way that stays when that fails.
    std::optional<UsageSets> sets;
    // The download set is read only when the upload set was. If either read fails, both come from
    // the nft listing instead; with neither, the call fails with usage left empty.
    const auto up = ReadSetCounters(kTableName, kUploadSet);
    const auto down = up ? ReadSetCounters(kTableName, kDownloadSet) : std::nullopt;
    if (up && down) {
        sets = UsageFromElements(*up, *down);
    } else if (const auto listing = m_sharing.ListTable()) {
        Log("the kernel's counters could not be read directly: reading them through nft");
        sets = ParseUsageSets(*listing);
    }
    if (!sets) {
        Log("cannot read the devices' counters from the table ip %s", kTableName);
        return ERROR_GEN_FAILURE;
    }
    // Whose address is whose: the leases of every device counted or joined, then the kernel's entries.
    std::vector<StationAddress> devices = m_network.Peers();
    // Adds each MAC keyed in the upload set that parses and is not already a peer, so a device
    // counted after it left still takes part.
    for (const SetCounter& counter : sets->up) {
        StationAddress mac{};
        if (service::ParseMac(counter.key, mac.data()) &&
            std::find(devices.begin(), devices.end(), mac) == devices.end()) {
            devices.push_back(mac);
        }
    }
    usage =
        CombineUsage(*sets, StationNeighbours(ReadArpTable(m_network.Interface()),
                                              ReadFile(LeasePath(m_config)), devices, std::time(nullptr)));
    return ERROR_SUCCESS;
}

DWORD Devices::Kick(const wlansvc::MacAddress& mac) {
    // The network's error is returned unchanged, and only a success is logged.
    const DWORD error = m_network.Deauthenticate(mac);
    if (error == ERROR_SUCCESS) {
        Log("sent %s off", HostapdAddress(mac).c_str());
    }
    return error;
}

DWORD Devices::Block(const wlansvc::MacAddress& mac) {
    // If the list cannot be written, its error is returned at once and neither hostapd nor the
    // table is told.
    if (const DWORD error = m_blocked.Add(mac)) {
        Log("cannot write %s: %s is not blocked", m_blocked.Path().c_str(), HostapdAddress(mac).c_str());
        return error;
    }
    // Both are told even when the first fails, so one failure does not leave the other side open
    // to the device. Either failing gives ERROR_GEN_FAILURE.
    const bool denied = m_network.SetDenied(mac, true);
    const bool dropped = m_sharing.SetBlocked(mac, true);
    Log("blocked %s", HostapdAddress(mac).c_str());
    return denied && dropped ? ERROR_SUCCESS : ERROR_GEN_FAILURE;
}

DWORD Devices::Unblock(const wlansvc::MacAddress& mac) {
    if (const DWORD error = m_blocked.Remove(mac)) {
        // ERROR_NOT_FOUND is passed back without a log line. Any other error leaves the device in
        // the list and is logged.
        if (error != ERROR_NOT_FOUND) {
            Log("cannot write %s: %s stays blocked", m_blocked.Path().c_str(), HostapdAddress(mac).c_str());
        }
        return error;
    }
    const bool allowed = m_network.SetDenied(mac, false);
    const bool passed = m_sharing.SetBlocked(mac, false);
    Log("unblocked %s", HostapdAddress(mac).c_str());
    return allowed && passed ? ERROR_SUCCESS : ERROR_GEN_FAILURE;
}

DWORD Devices::QueryBlocked(std::vector<wlansvc::MacAddress>& blocked) {
    blocked = m_blocked.Macs();
    return ERROR_SUCCESS;
}

} // namespace pondwick::hostd
