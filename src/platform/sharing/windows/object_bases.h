// The simulated sharing objects implement the system's interfaces, which carry more than the program calls:
// the automation methods and the calls for firewalls, port mappings and connection management. These bases
// answer all of those with E_NOTIMPL, so the objects themselves hold only what the program uses.
#pragma once

#include "platform/sharing/netcon.h"

// The system's interfaces have no virtual destructor (objects die through Release); these bases add one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace pondwick::sharing {

// The automation half: the simulated objects offer no type information and no late binding.
template <class Interface>
class NoAutomation : public Interface {
public:
    virtual ~NoAutomation() = default;
    HRESULT WINAPI GetTypeInfoCount(UINT* count) override {
        if (count != nullptr) {
            *count = 0;
        }
        return E_NOTIMPL;
    }
    HRESULT WINAPI GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT WINAPI GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT WINAPI Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
};

class ConnectionBase : public INetConnection {
public:
    virtual ~ConnectionBase() = default;
    HRESULT WINAPI Connect() override { return E_NOTIMPL; }
    HRESULT WINAPI Disconnect() override { return E_NOTIMPL; }
    HRESULT WINAPI Delete() override { return E_NOTIMPL; }
    HRESULT WINAPI Duplicate(LPCWSTR, INetConnection**) override { return E_NOTIMPL; }
    HRESULT WINAPI GetUiObjectClassId(CLSID*) override { return E_NOTIMPL; }
    HRESULT WINAPI Rename(LPCWSTR) override { return E_NOTIMPL; }
};

class ConfigurationBase : public NoAutomation<INetSharingConfiguration> {
public:
    HRESULT WINAPI get_InternetFirewallEnabled(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT WINAPI DisableInternetFirewall() override { return E_NOTIMPL; }
    HRESULT WINAPI EnableInternetFirewall() override { return E_NOTIMPL; }
    HRESULT WINAPI get_EnumPortMappings(SHARINGCONNECTION_ENUM_FLAGS,
                                        INetSharingPortMappingCollection**) override {
        return E_NOTIMPL;
    }
    HRESULT WINAPI AddPortMapping(BSTR, UCHAR, USHORT, USHORT, DWORD, BSTR, ICS_TARGETTYPE,
                                  INetSharingPortMapping**) override {
        return E_NOTIMPL;
    }
    HRESULT WINAPI RemovePortMapping(INetSharingPortMapping*) override { return E_NOTIMPL; }
};

class EnumeratorBase : public IEnumNetSharingEveryConnection {
public:
    virtual ~EnumeratorBase() = default;
    HRESULT WINAPI Skip(ULONG) override { return E_NOTIMPL; }
    HRESULT WINAPI Clone(IEnumNetSharingEveryConnection**) override { return E_NOTIMPL; }
};

class CollectionBase : public NoAutomation<INetSharingEveryConnectionCollection> {
public:
    HRESULT WINAPI get_Count(__LONG32*) override { return E_NOTIMPL; }
};

class ManagerBase : public NoAutomation<INetSharingManager> {
public:
    HRESULT WINAPI get_EnumPublicConnections(SHARINGCONNECTION_ENUM_FLAGS,
                                             INetSharingPublicConnectionCollection**) override {
        return E_NOTIMPL;
    }
    HRESULT WINAPI get_EnumPrivateConnections(SHARINGCONNECTION_ENUM_FLAGS,
                                              INetSharingPrivateConnectionCollection**) override {
        return E_NOTIMPL;
    }
    HRESULT WINAPI get_NetConnectionProps(INetConnection*, INetConnectionProps**) override {
        return E_NOTIMPL;
    }
};

} // namespace pondwick::sharing

#pragma GCC diagnostic pop
