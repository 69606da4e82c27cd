// The sharing manager's interfaces: the manager, the collection of every connection and its enumerator, a
// connection with its properties block, and a connection's sharing configuration. Only portable code lives
// here.
#pragma once

#include "platform/sharing/com.h"

#include <cstddef>

#ifdef _WIN32
#include <netcon.h>

using PFN_NcFreeNetconProperties = VOID(WINAPI*)(NETCON_PROPERTIES* properties);
#else
enum NETCON_MEDIATYPE {
    NCM_NONE = 0,
    NCM_DIRECT = 1,
    NCM_ISDN = 2,
    NCM_LAN = 3,
    NCM_PHONE = 4,
    NCM_TUNNEL = 5,
    NCM_PPPOE = 6,
    NCM_BRIDGE = 7,
    NCM_SHAREDACCESSHOST_LAN = 8,
    NCM_SHAREDACCESSHOST_RAS = 9,
};

enum NETCON_STATUS {
    NCS_DISCONNECTED = 0,
    NCS_CONNECTING = 1,
    NCS_CONNECTED = 2,
    NCS_DISCONNECTING = 3,
    NCS_HARDWARE_NOT_PRESENT = 4,
    NCS_HARDWARE_DISABLED = 5,
    NCS_HARDWARE_MALFUNCTION = 6,
    NCS_MEDIA_DISCONNECTED = 7,
    NCS_AUTHENTICATING = 8,
    NCS_AUTHENTICATION_SUCCEEDED = 9,
    NCS_AUTHENTICATION_FAILED = 10,
    NCS_INVALID_ADDRESS = 11,
    NCS_CREDENTIALS_REQUIRED = 12,
};

enum SHARINGCONNECTIONTYPE {
    ICSSHARINGTYPE_PUBLIC = 0,
    ICSSHARINGTYPE_PRIVATE = 1,
};

// One connection's properties. A block handed out by GetProperties, strings included, is freed only by the
// properties-free function that the network-connections module exports ("NcFreeNetconProperties").
struct NETCON_PROPERTIES {
    GUID guidId;
    LPWSTR pszwName;
    LPWSTR pszwDeviceName;
    NETCON_STATUS Status;
    NETCON_MEDIATYPE MediaType;
    DWORD dwCharacter;
    CLSID clsidThisObject;
    CLSID clsidUiObject;
};

using PFN_NcFreeNetconProperties = void (*)(NETCON_PROPERTIES* properties);

// {5C63C1AD-3956-4FF8-8486-40034758315B}
inline constexpr CLSID CLSID_NetSharingManager{
    0x5C63C1AD, 0x3956, 0x4FF8, {0x84, 0x86, 0x40, 0x03, 0x47, 0x58, 0x31, 0x5B}};
// {C08956B7-1CD3-11D1-B1C5-00805FC1270E}
inline constexpr IID IID_INetSharingManager{
    0xC08956B7, 0x1CD3, 0x11D1, {0xB1, 0xC5, 0x00, 0x80, 0x5F, 0xC1, 0x27, 0x0E}};
// {C08956B8-1CD3-11D1-B1C5-00805FC1270E}
inline constexpr IID IID_IEnumNetSharingEveryConnection{
    0xC08956B8, 0x1CD3, 0x11D1, {0xB1, 0xC5, 0x00, 0x80, 0x5F, 0xC1, 0x27, 0x0E}};
// {C08956A1-1CD3-11D1-B1C5-00805FC1270E}
inline constexpr IID IID_INetConnection{
    0xC08956A1, 0x1CD3, 0x11D1, {0xB1, 0xC5, 0x00, 0x80, 0x5F, 0xC1, 0x27, 0x0E}};
// {C08956B6-1CD3-11D1-B1C5-00805FC1270E}
inline constexpr IID IID_INetSharingConfiguration{
    0xC08956B6, 0x1CD3, 0x11D1, {0xB1, 0xC5, 0x00, 0x80, 0x5F, 0xC1, 0x27, 0x0E}};
// {33C4643C-7811-46FA-A89A-768597BD7223}
inline constexpr IID IID_INetSharingEveryConnectionCollection{
    0x33C4643C, 0x7811, 0x46FA, {0xA8, 0x9A, 0x76, 0x85, 0x97, 0xBD, 0x72, 0x23}};

class INetConnection : public IUnknown {
public:
    // Hands out a new properties block; free it with the properties-free function.
    virtual HRESULT GetProperties(NETCON_PROPERTIES** properties) = 0;

protected:
    ~INetConnection() = default;
};

class INetSharingConfiguration : public IUnknown {
public:
    virtual HRESULT get_SharingEnabled(VARIANT_BOOL* enabled) = 0;
    virtual HRESULT get_SharingConnectionType(SHARINGCONNECTIONTYPE* type) = 0;
    virtual HRESULT DisableSharing() = 0;
    virtual HRESULT EnableSharing(SHARINGCONNECTIONTYPE type) = 0;

protected:
    ~INetSharingConfiguration() = default;
};

class IEnumNetSharingEveryConnection : public IUnknown {
public:
    // Puts up to `count` connections into `items` (each a VT_UNKNOWN holding a reference) and their number
    // into *fetched; S_OK when all asked for came, S_FALSE at the end.
    virtual HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) = 0;
    virtual HRESULT Reset() = 0;

protected:
    ~IEnumNetSharingEveryConnection() = default;
};

class INetSharingEveryConnectionCollection : public IUnknown {
public:
    // An object that answers IID_IEnumNetSharingEveryConnection.
    virtual HRESULT get__NewEnum(IUnknown** enumerator) = 0;

protected:
    ~INetSharingEveryConnectionCollection() = default;
};

class INetSharingManager : public IUnknown {
public:
    virtual HRESULT get_SharingInstalled(VARIANT_BOOL* installed) = 0;
    virtual HRESULT get_EnumEveryConnection(INetSharingEveryConnectionCollection** connections) = 0;
    virtual HRESULT
    get_INetSharingConfigurationForINetConnection(INetConnection* connection,
                                                  INetSharingConfiguration** configuration) = 0;

protected:
    ~INetSharingManager() = default;
};
#endif

// The properties block comes from the sharing service and is freed by its module, so our record must lay it
// out as Windows does: the documented x64 layout, checked against the platform's header on Windows and
// against ours elsewhere. The two strings make it differ on a 32-bit build.
static_assert(sizeof(NETCON_STATUS) == 4);
static_assert(sizeof(NETCON_MEDIATYPE) == 4);
static_assert(sizeof(SHARINGCONNECTIONTYPE) == 4);
#if defined(_WIN64) || (!defined(_WIN32) && defined(__LP64__))
static_assert(sizeof(NETCON_PROPERTIES) == 80);
static_assert(offsetof(NETCON_PROPERTIES, guidId) == 0);
static_assert(offsetof(NETCON_PROPERTIES, pszwName) == 16);
static_assert(offsetof(NETCON_PROPERTIES, pszwDeviceName) == 24);
static_assert(offsetof(NETCON_PROPERTIES, Status) == 32);
static_assert(offsetof(NETCON_PROPERTIES, MediaType) == 36);
static_assert(offsetof(NETCON_PROPERTIES, dwCharacter) == 40);
static_assert(offsetof(NETCON_PROPERTIES, clsidThisObject) == 44);
static_assert(offsetof(NETCON_PROPERTIES, clsidUiObject) == 60);
#endif
