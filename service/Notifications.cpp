/*
 * Builds Notification values whose payload is the raw bytes of the platform's hosted-network
 * change records, tagged with the hosted-network source and the matching notification code.
 * StateChange fills the state record directly. PeerChange fills the old and new peer states, which
 * share one address.
 */
#include "service/Notifications.h"

#include "platform/wlansvc/wlanapi.h"

#include <cstring>
#include <vector>

namespace pondwick::service {

namespace {

// Copies the record's whole object representation, sizeof record bytes, padding included.
template <typename Record>
std::vector<BYTE> Bytes(const Record& record) {
    const auto* p = reinterpret_cast<const BYTE*>(&record);
    return std::vector<BYTE>(p, p + sizeof record);
}

} // namespace

wlansvc::Notification StateChange(DWORD oldState, DWORD newState, DWORD reason) {
    const WLAN_HOSTED_NETWORK_STATE_CHANGE change{static_cast<WLAN_HOSTED_NETWORK_STATE>(oldState),
                                                  static_cast<WLAN_HOSTED_NETWORK_STATE>(newState),
                                                  static_cast<WLAN_HOSTED_NETWORK_REASON>(reason)};
    return {WLAN_NOTIFICATION_SOURCE_HNWK, wlan_hosted_network_state_change, Bytes(change)};
}

wlansvc::Notification PeerChange(const BYTE mac[6], DWORD oldAuth, DWORD newAuth, DWORD reason) {
    WLAN_HOSTED_NETWORK_DATA_PEER_STATE_CHANGE change{};
    std::memcpy(change.OldState.PeerMacAddress, mac, 6);
    change.OldState.PeerAuthState = static_cast<WLAN_HOSTED_NETWORK_PEER_AUTH_STATE>(oldAuth);
    // Copying OldState gives NewState the same address; only its auth state is then set apart.
    change.NewState = change.OldState;
    change.NewState.PeerAuthState = static_cast<WLAN_HOSTED_NETWORK_PEER_AUTH_STATE>(newAuth);
    change.PeerStateChangeReason = static_cast<WLAN_HOSTED_NETWORK_REASON>(reason);
    return {WLAN_NOTIFICATION_SOURCE_HNWK, wlan_hosted_network_peer_state_change, Bytes(change)};
}

} // namespace pondwick::service
