// The hosted-network client API of the wireless service: its records and calls, in the shape the hosted
// network manager calls them. Only portable code lives here; the calls reach a service through a backend
// (platform/wlansvc/backend.h). On Windows the platform's header declares the general client calls and
// records; the hosted-network ones, which it lacks, are declared here from the documented API.
#pragma once

#include "platform/win/guid.h"
#include "platform/win/types.h"

#include <cstddef>

#ifdef _WIN32
#include <wlanapi.h>
#else
using UCHAR = unsigned char;
using PUCHAR = UCHAR*;

// The calling convention of the platform's calls and callbacks; only Windows has one to name.
#ifndef WINAPI
#define WINAPI
#endif

inline constexpr DWORD WLAN_NOTIFICATION_SOURCE_NONE = 0;
inline constexpr DWORD WLAN_NOTIFICATION_SOURCE_HNWK = 0x80;
#endif

inline constexpr DWORD WLAN_API_VERSION_2_0 = 2;

// Notification codes of the hosted-network source.
inline constexpr DWORD wlan_hosted_network_state_change = 0x1000;
inline constexpr DWORD wlan_hosted_network_peer_state_change = 0x1001;
inline constexpr DWORD wlan_hosted_network_radio_state_change = 0x1002;

// Every record below crosses to the wireless service as bytes, so each carries its documented x64 layout as
// asserts: a field missed or misplaced moves every later one, and the service's buffers are then misread.
// Where the platform's header declares a record, the asserts check that header the same way.

#ifndef _WIN32
using DOT11_MAC_ADDRESS = UCHAR[6];

struct DOT11_SSID {
    ULONG uSSIDLength; // 0 to 32
    UCHAR ucSSID[32];
};
#endif
static_assert(sizeof(DOT11_MAC_ADDRESS) == 6);
static_assert(sizeof(DOT11_SSID) == 36);
static_assert(offsetof(DOT11_SSID, uSSIDLength) == 0);
static_assert(offsetof(DOT11_SSID, ucSSID) == 4);

struct WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS {
    DOT11_SSID hostedNetworkSSID;
    DWORD dwMaxNumberOfPeers;
};
static_assert(sizeof(WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS) == 40);
static_assert(offsetof(WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS, hostedNetworkSSID) == 0);
static_assert(offsetof(WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS, dwMaxNumberOfPeers) == 36);

#ifndef _WIN32
enum DOT11_AUTH_ALGORITHM : DWORD {
    DOT11_AUTH_ALGO_80211_OPEN = 1,
    DOT11_AUTH_ALGO_RSNA_PSK = 7,
};

enum DOT11_CIPHER_ALGORITHM : DWORD {
    DOT11_CIPHER_ALGO_NONE = 0,
    DOT11_CIPHER_ALGO_CCMP = 4,
};

enum DOT11_PHY_TYPE : DWORD {
    dot11_phy_type_unknown = 0,
    dot11_phy_type_ofdm = 4,
    dot11_phy_type_hrdsss = 5,
    dot11_phy_type_erp = 6,
    dot11_phy_type_ht = 7,
};
#endif
static_assert(sizeof(DOT11_AUTH_ALGORITHM) == 4);
static_assert(sizeof(DOT11_CIPHER_ALGORITHM) == 4);
static_assert(sizeof(DOT11_PHY_TYPE) == 4);

struct WLAN_HOSTED_NETWORK_SECURITY_SETTINGS {
    DOT11_AUTH_ALGORITHM dot11AuthAlgo;
    DOT11_CIPHER_ALGORITHM dot11CipherAlgo;
};
static_assert(sizeof(WLAN_HOSTED_NETWORK_SECURITY_SETTINGS) == 8);
static_assert(offsetof(WLAN_HOSTED_NETWORK_SECURITY_SETTINGS, dot11AuthAlgo) == 0);
static_assert(offsetof(WLAN_HOSTED_NETWORK_SECURITY_SETTINGS, dot11CipherAlgo) == 4);

enum WLAN_HOSTED_NETWORK_STATE : DWORD {
    wlan_hosted_network_unavailable = 0,
    wlan_hosted_network_idle = 1,
    wlan_hosted_network_active = 2,
};
static_assert(sizeof(WLAN_HOSTED_NETWORK_STATE) == 4);

enum WLAN_HOSTED_NETWORK_REASON : DWORD {
    wlan_hosted_network_reason_success = 0,
    wlan_hosted_network_reason_unspecified = 1,
    wlan_hosted_network_reason_bad_parameters = 2,
    wlan_hosted_network_reason_service_shutting_down = 3,
    wlan_hosted_network_reason_insufficient_resources = 4,
    wlan_hosted_network_reason_elevation_required = 5,
    wlan_hosted_network_reason_read_only = 6,
    wlan_hosted_network_reason_persistence_failed = 7,
    wlan_hosted_network_reason_crypt_error = 8,
    wlan_hosted_network_reason_impersonation = 9,
    wlan_hosted_network_reason_stop_before_start = 10,
    wlan_hosted_network_reason_interface_available = 11,
    wlan_hosted_network_reason_interface_unavailable = 12,
    wlan_hosted_network_reason_miniport_stopped = 13,
    wlan_hosted_network_reason_miniport_started = 14,
    wlan_hosted_network_reason_incompatible_connection_started = 15,
    wlan_hosted_network_reason_incompatible_connection_stopped = 16,
    wlan_hosted_network_reason_user_action = 17,
    wlan_hosted_network_reason_client_abort = 18,
    wlan_hosted_network_reason_ap_start_failed = 19,
    wlan_hosted_network_reason_peer_arrived = 20,
    wlan_hosted_network_reason_peer_departed = 21,
    wlan_hosted_network_reason_peer_timeout = 22,
    wlan_hosted_network_reason_gp_denied = 23,
    wlan_hosted_network_reason_service_unavailable = 24,
    wlan_hosted_network_reason_device_change = 25,
    wlan_hosted_network_reason_properties_change = 26,
    wlan_hosted_network_reason_virtual_station_blocking_use = 27,
    wlan_hosted_network_reason_service_available_on_virtual_station = 28,
};
static_assert(sizeof(WLAN_HOSTED_NETWORK_REASON) == 4);

struct WLAN_HOSTED_NETWORK_STATE_CHANGE {
    WLAN_HOSTED_NETWORK_STATE OldState;
    WLAN_HOSTED_NETWORK_STATE NewState;
    WLAN_HOSTED_NETWORK_REASON StateChangeReason;
};
static_assert(sizeof(WLAN_HOSTED_NETWORK_STATE_CHANGE) == 12);
static_assert(offsetof(WLAN_HOSTED_NETWORK_STATE_CHANGE, OldState) == 0);
static_assert(offsetof(WLAN_HOSTED_NETWORK_STATE_CHANGE, NewState) == 4);
static_assert(offsetof(WLAN_HOSTED_NETWORK_STATE_CHANGE, StateChangeReason) == 8);

enum WLAN_HOSTED_NETWORK_PEER_AUTH_STATE : DWORD {
    wlan_hosted_network_peer_state_invalid = 0,
    wlan_hosted_network_peer_state_authenticated = 1,
};
static_assert(sizeof(WLAN_HOSTED_NETWORK_PEER_AUTH_STATE) == 4);

struct WLAN_HOSTED_NETWORK_PEER_STATE {
    DOT11_MAC_ADDRESS PeerMacAddress;
    WLAN_HOSTED_NETWORK_PEER_AUTH_STATE PeerAuthState;
};
static_assert(sizeof(WLAN_HOSTED_NETWORK_PEER_STATE) == 12);
static_assert(offsetof(WLAN_HOSTED_NETWORK_PEER_STATE, PeerMacAddress) == 0);
static_assert(offsetof(WLAN_HOSTED_NETWORK_PEER_STATE, PeerAuthState) == 8);

struct WLAN_HOSTED_NETWORK_DATA_PEER_STATE_CHANGE {
    WLAN_HOSTED_NETWORK_PEER_STATE OldState;
    WLAN_HOSTED_NETWORK_PEER_STATE NewState;
    WLAN_HOSTED_NETWORK_REASON PeerStateChangeReason;
};
static_assert(sizeof(WLAN_HOSTED_NETWORK_DATA_PEER_STATE_CHANGE) == 28);
static_assert(offsetof(WLAN_HOSTED_NETWORK_DATA_PEER_STATE_CHANGE, OldState) == 0);
static_assert(offsetof(WLAN_HOSTED_NETWORK_DATA_PEER_STATE_CHANGE, NewState) == 12);
static_assert(offsetof(WLAN_HOSTED_NETWORK_DATA_PEER_STATE_CHANGE, PeerStateChangeReason) == 24);

// PeerList has dwNumberOfPeers entries; the service allocates the record with room for all of them.
struct WLAN_HOSTED_NETWORK_STATUS {
    WLAN_HOSTED_NETWORK_STATE HostedNetworkState;
    GUID IPDeviceID;
    DOT11_MAC_ADDRESS wlanHostedNetworkBSSID;
    DOT11_PHY_TYPE dot11PhyType;
    ULONG ulChannelFrequency;
    DWORD dwNumberOfPeers;
    WLAN_HOSTED_NETWORK_PEER_STATE PeerList[1];
};
static_assert(sizeof(WLAN_HOSTED_NETWORK_STATUS) == 52);
static_assert(offsetof(WLAN_HOSTED_NETWORK_STATUS, HostedNetworkState) == 0);
static_assert(offsetof(WLAN_HOSTED_NETWORK_STATUS, IPDeviceID) == 4);
static_assert(offsetof(WLAN_HOSTED_NETWORK_STATUS, wlanHostedNetworkBSSID) == 20);
static_assert(offsetof(WLAN_HOSTED_NETWORK_STATUS, dot11PhyType) == 28);
static_assert(offsetof(WLAN_HOSTED_NETWORK_STATUS, ulChannelFrequency) == 32);
static_assert(offsetof(WLAN_HOSTED_NETWORK_STATUS, dwNumberOfPeers) == 36);
static_assert(offsetof(WLAN_HOSTED_NETWORK_STATUS, PeerList) == 40);

#ifndef _WIN32
// The fields the hosted network's notifications use. Windows' record also names an interface, which they
// leave empty, so code fills the record by field.
struct WLAN_NOTIFICATION_DATA {
    DWORD NotificationSource;
    DWORD NotificationCode;
    DWORD dwDataSize;
    PVOID pData;
};

using WLAN_NOTIFICATION_CALLBACK = void(WINAPI*)(WLAN_NOTIFICATION_DATA* data, PVOID context);
#endif
// The platform's record, checked like ours; the data pointer makes its size differ on a 32-bit build.
#ifdef _WIN64
static_assert(sizeof(WLAN_NOTIFICATION_DATA) == 40);
static_assert(offsetof(WLAN_NOTIFICATION_DATA, NotificationSource) == 0);
static_assert(offsetof(WLAN_NOTIFICATION_DATA, NotificationCode) == 4);
static_assert(offsetof(WLAN_NOTIFICATION_DATA, InterfaceGuid) == 8);
static_assert(offsetof(WLAN_NOTIFICATION_DATA, dwDataSize) == 24);
static_assert(offsetof(WLAN_NOTIFICATION_DATA, pData) == 32);
#endif

enum WLAN_HOSTED_NETWORK_OPCODE : DWORD {
    wlan_hosted_network_opcode_connection_settings = 0,
    wlan_hosted_network_opcode_security_settings = 1,
    wlan_hosted_network_opcode_station_profile = 2,
    wlan_hosted_network_opcode_enable = 3,
};
static_assert(sizeof(WLAN_HOSTED_NETWORK_OPCODE) == 4);

#ifndef _WIN32
enum WLAN_OPCODE_VALUE_TYPE : DWORD {
    wlan_opcode_value_type_query_only = 0,
    wlan_opcode_value_type_set_by_group_policy = 1,
    wlan_opcode_value_type_set_by_user = 2,
    wlan_opcode_value_type_invalid = 3,
};
#endif
static_assert(sizeof(WLAN_OPCODE_VALUE_TYPE) == 4);

// Every call that returns a DWORD returns a Win32 error code: 0 (ERROR_SUCCESS) on success. Reserved
// arguments must be null (ERROR_INVALID_PARAMETER otherwise). Failure-reason outputs are optional. A client
// handle that is not open gives ERROR_INVALID_HANDLE. Buffers the service returns are freed with
// WlanFreeMemory.

#ifndef _WIN32
// Connects to the service (starting the simulated one when none answers). Versions 1 and 2 are accepted
// and negotiated as asked; any other gives ERROR_NOT_SUPPORTED.
DWORD WINAPI WlanOpenHandle(DWORD clientVersion, PVOID reserved, DWORD* negotiatedVersion,
                            HANDLE* clientHandle);

// Ends the client connection and its notification registration. Once it has returned, no callback of this
// handle runs or starts. Called from inside one of the handle's own callbacks it does not wait for that
// callback (which is its caller) to return; no later callback starts. Blocks until a callback in flight on
// another thread has returned.
DWORD WINAPI WlanCloseHandle(HANDLE clientHandle, PVOID reserved);

// Only WLAN_NOTIFICATION_SOURCE_HNWK and WLAN_NOTIFICATION_SOURCE_NONE (to unregister) are accepted. The
// callback runs on a thread of this library, one notification at a time and in the order the service sent
// them; the data pointer is valid for the duration of the call.
DWORD WINAPI WlanRegisterNotification(HANDLE clientHandle, DWORD notificationSource, BOOL ignoreDuplicate,
                                      WLAN_NOTIFICATION_CALLBACK callback, PVOID context, PVOID reserved,
                                      DWORD* previousNotificationSource);

#endif

DWORD WINAPI WlanHostedNetworkInitSettings(HANDLE clientHandle, WLAN_HOSTED_NETWORK_REASON* failReason,
                                           PVOID reserved);

DWORD WINAPI WlanHostedNetworkQueryProperty(HANDLE clientHandle, WLAN_HOSTED_NETWORK_OPCODE opCode,
                                            DWORD* dataSize, PVOID* data, WLAN_OPCODE_VALUE_TYPE* valueType,
                                            PVOID reserved);

DWORD WINAPI WlanHostedNetworkSetProperty(HANDLE clientHandle, WLAN_HOSTED_NETWORK_OPCODE opCode,
                                          DWORD dataSize, PVOID data, WLAN_HOSTED_NETWORK_REASON* failReason,
                                          PVOID reserved);

DWORD WINAPI WlanHostedNetworkQueryStatus(HANDLE clientHandle, WLAN_HOSTED_NETWORK_STATUS** status,
                                          PVOID reserved);

// With no key the length is 0 and the data null. A passphrase's length counts its terminating zero.
DWORD WINAPI WlanHostedNetworkQuerySecondaryKey(HANDLE clientHandle, DWORD* keyLength, PUCHAR* keyData,
                                                BOOL* isPassPhrase, BOOL* persistent,
                                                WLAN_HOSTED_NETWORK_REASON* failReason, PVOID reserved);

DWORD WINAPI WlanHostedNetworkSetSecondaryKey(HANDLE clientHandle, DWORD keyLength, PUCHAR keyData,
                                              BOOL isPassPhrase, BOOL persistent,
                                              WLAN_HOSTED_NETWORK_REASON* failReason, PVOID reserved);

DWORD WINAPI WlanHostedNetworkStartUsing(HANDLE clientHandle, WLAN_HOSTED_NETWORK_REASON* failReason,
                                         PVOID reserved);
DWORD WINAPI WlanHostedNetworkStopUsing(HANDLE clientHandle, WLAN_HOSTED_NETWORK_REASON* failReason,
                                        PVOID reserved);
DWORD WINAPI WlanHostedNetworkForceStop(HANDLE clientHandle, WLAN_HOSTED_NETWORK_REASON* failReason,
                                        PVOID reserved);

#ifndef _WIN32
// Null on failure, with the last error set.
PVOID WINAPI WlanAllocateMemory(DWORD size);
void WINAPI WlanFreeMemory(PVOID memory);
#endif
