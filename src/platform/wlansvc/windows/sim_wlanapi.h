// On Windows the client library over the simulated service is built under these names (see the facility's
// CMakeLists.txt), and the platform's names forward to it in the simulated environment.
#pragma once

#include "platform/wlansvc/wlanapi.h"

// The calls the platform's header declares, renamed there too (with C linkage), and the hosted-network calls
// of our own header.
#define PONDWICK_SIM_WLAN_PLATFORM_CALLS(X)                                                                  \
    X(WlanOpenHandle)                                                                                        \
    X(WlanCloseHandle)                                                                                       \
    X(WlanRegisterNotification)                                                                              \
    X(WlanAllocateMemory)                                                                                    \
    X(WlanFreeMemory)
#define PONDWICK_SIM_WLAN_HOSTED_CALLS(X)                                                                    \
    X(WlanHostedNetworkInitSettings)                                                                         \
    X(WlanHostedNetworkQueryProperty)                                                                        \
    X(WlanHostedNetworkSetProperty)                                                                          \
    X(WlanHostedNetworkQueryStatus)                                                                          \
    X(WlanHostedNetworkQuerySecondaryKey)                                                                    \
    X(WlanHostedNetworkSetSecondaryKey)                                                                      \
    X(WlanHostedNetworkStartUsing)                                                                           \
    X(WlanHostedNetworkStopUsing)                                                                            \
    X(WlanHostedNetworkForceStop)

#define PONDWICK_SIM_WLAN_DECLARE(name) decltype(::name) Sim##name;
extern "C" {
PONDWICK_SIM_WLAN_PLATFORM_CALLS(PONDWICK_SIM_WLAN_DECLARE)
}
PONDWICK_SIM_WLAN_HOSTED_CALLS(PONDWICK_SIM_WLAN_DECLARE)
#undef PONDWICK_SIM_WLAN_DECLARE
