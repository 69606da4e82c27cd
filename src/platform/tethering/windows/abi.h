// The binary interfaces of the system's Mobile Hotspot (Windows.Networking.NetworkOperators) and of what it
// hands out, declared by hand: the system ships no header for them. Slot order is the interface's published
// order; every interface's own methods follow IInspectable's six slots, except the completion handlers',
// which follow IUnknown's three. Identifiers are in iids.h. Only Windows declarations live here.
#pragma once

#include <asyncinfo.h>
#include <cstdint>
#include <hstring.h>
#include <inspectable.h>
#include <windows.h>

// An interface of the system has no destructor slot: objects end through Release, never through delete.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace pondwick::tethering::abi {

using AsyncStatus = ::AsyncStatus;
using IAsyncInfo = ::IAsyncInfo;

// The system's Boolean is one byte, not the four of BOOL.
using boolean8 = std::uint8_t;
// The assertion keeps the Boolean one byte wide. The system writes Boolean out-parameters, such as
// IsEqual's and IsNoConnectionsTimeoutEnabled's, through a one-byte pointer.
static_assert(sizeof(boolean8) == 1);

// These values cross the binary interface as 32-bit integers, so they must keep the system's
// numbering. HostedStateOf in backend.cpp maps only On to active, so Unknown and InTransition both
// read as idle.
enum class TetheringOperationalState : std::int32_t { Unknown = 0, On = 1, Off = 2, InTransition = 3 };
enum class TetheringCapability : std::int32_t {
    Enabled = 0,
    DisabledByGroupPolicy = 1,
    DisabledByHardwareLimitation = 2,
    DisabledByOperator = 3,
    DisabledBySku = 4,
    DisabledByRequiredAppNotInstalled = 5,
    DisabledDueToUnknownCause = 6,
    DisabledBySystemCapability = 7,
};
// OutcomeOfStatus in rules.cpp switches on exactly these numbers. A value added here without a
// case there is reported as a general failure that names its number.
enum class TetheringOperationStatus : std::int32_t {
    Success = 0,
    Unknown = 1,
    MobileBroadbandDeviceOff = 2,
    WiFiDeviceOff = 3,
    EntitlementCheckTimeout = 4,
    EntitlementCheckFailure = 5,
    OperationInProgress = 6,
    BluetoothDeviceOff = 7,
    NetworkLimitedConnectivity = 8,
    AlreadyOn = 9,
    RadioRestriction = 10,
    BandInterference = 11,
};
// Each enum must be four bytes wide to fill a slot's 32-bit parameter or out-parameter without
// shifting what follows.
static_assert(sizeof(TetheringOperationalState) == 4);
static_assert(sizeof(TetheringCapability) == 4);
static_assert(sizeof(TetheringOperationStatus) == 4);
static_assert(sizeof(AsyncStatus) == 4);
// An HSTRING crosses the interface as one pointer-sized handle.
static_assert(sizeof(HSTRING) == sizeof(void*));

// Declared ahead because the completion handler and the action each name the other.
struct IAsyncAction;

// IUnknown-based: Invoke is slot 3.
struct IAsyncActionCompletedHandler : IUnknown {
    // Declared so that IAsyncAction's put_Completed and get_Completed slots have their parameter
    // type.
    virtual HRESULT STDMETHODCALLTYPE Invoke(IAsyncAction* operation, AsyncStatus status) = 0;
};

// IAsyncAction adds three slots after IInspectable's six: the completion setter, the completion
// getter, then GetResults. For an action, GetResults only reports success or the error.
struct IAsyncAction : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE put_Completed(IAsyncActionCompletedHandler* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Completed(IAsyncActionCompletedHandler** handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetResults() = 0;
};

// get_Status yields one of the TetheringOperationStatus values. get_AdditionalErrorMessage hands
// out an HSTRING that the caller owns and must delete.
struct ITetheringOperationResult : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Status(TetheringOperationStatus* status) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AdditionalErrorMessage(HSTRING* message) = 0;
};

// Declared ahead for the same mutual reference as the action and its handler.
struct IAsyncOperationOfTetheringResult;

struct IAsyncOperationCompletedHandlerOfTetheringResult : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(IAsyncOperationOfTetheringResult* operation,
                                             AsyncStatus status) = 0;
};

// Same shape as IAsyncAction, except that GetResults hands back the result object with a reference
// the caller releases.
struct IAsyncOperationOfTetheringResult : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE
    put_Completed(IAsyncOperationCompletedHandlerOfTetheringResult* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    get_Completed(IAsyncOperationCompletedHandlerOfTetheringResult** handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetResults(ITetheringOperationResult** result) = 0;
};

// Every slot is declared in order, even the ones that are not called. A missing or reordered slot
// would send calls to the wrong method.
struct IHostName : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_IPInformation(IInspectable** information) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RawName(HSTRING* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DisplayName(HSTRING* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanonicalName(HSTRING* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Type(std::int32_t* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsEqual(IHostName* other, boolean8* equal) = 0;
};

// IVectorView<T> for an interface T: GetAt, Size, IndexOf, GetMany.
template <typename T>
struct IVectorViewOf : IInspectable {
    // An item handed out through a T** carries a reference that the caller must release.
    virtual HRESULT STDMETHODCALLTYPE GetAt(UINT32 index, T** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Size(UINT32* size) = 0;
    virtual HRESULT STDMETHODCALLTYPE IndexOf(T* value, UINT32* index, boolean8* found) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMany(UINT32 start, UINT32 capacity, T** items, UINT32* actual) = 0;
};

// The MAC address arrives as text. The backend parses it with ParseMac and drops any client whose
// address does not parse.
struct ITetheringClient : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_MacAddress(HSTRING* mac) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HostNames(IVectorViewOf<IHostName>** names) = 0;
};

// The client manager's only slot: it hands out a snapshot view of the connected clients.
struct ITetheringClientManager : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE GetTetheringClients(IVectorViewOf<ITetheringClient>** clients) = 0;
};

// Name and passphrase are held as HSTRINGs. Setting them changes nothing until the configuration
// is passed to ConfigureAccessPointAsync.
struct IAccessPointConfiguration : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Ssid(HSTRING* ssid) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Ssid(HSTRING ssid) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Passphrase(HSTRING* passphrase) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Passphrase(HSTRING passphrase) = 0;
};

// Seven slots in published order. StartTetheringAsync and StopTetheringAsync return operations
// whose result carries a TetheringOperationStatus.
struct ITetheringManager : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_MaxClientCount(UINT32* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ClientCount(UINT32* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TetheringOperationalState(TetheringOperationalState* state) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    GetCurrentAccessPointConfiguration(IAccessPointConfiguration** configuration) = 0;
    virtual HRESULT STDMETHODCALLTYPE ConfigureAccessPointAsync(IAccessPointConfiguration* configuration,
                                                                IAsyncAction** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE StartTetheringAsync(IAsyncOperationOfTetheringResult** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE StopTetheringAsync(IAsyncOperationOfTetheringResult** operation) = 0;
};

// Only ProfileName's slot is declared, so a profile must never be called through any later slot.
struct IConnectionProfile : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_ProfileName(HSTRING* name) = 0;
    // The profile's later slots are not called.
};

// A tethering manager is made from a connection profile: the connection that the hotspot will
// share.
struct ITetheringManagerStatics2 : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE
    GetTetheringCapabilityFromConnectionProfile(IConnectionProfile* profile, TetheringCapability* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateFromConnectionProfile(IConnectionProfile* profile,
                                                                  ITetheringManager** manager) = 0;
};

// Windows 10 2004 and later; an older system answers E_NOINTERFACE.
struct ITetheringManagerStatics4 : IInspectable {
    // Both the synchronous and the asynchronous forms sit in the table, so each one's slot
    // position must be kept even if it is unused.
    virtual HRESULT STDMETHODCALLTYPE IsNoConnectionsTimeoutEnabled(boolean8* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnableNoConnectionsTimeout() = 0;
    virtual HRESULT STDMETHODCALLTYPE EnableNoConnectionsTimeoutAsync(IAsyncAction** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE DisableNoConnectionsTimeout() = 0;
    virtual HRESULT STDMETHODCALLTYPE DisableNoConnectionsTimeoutAsync(IAsyncAction** operation) = 0;
};

// Supplies the connection profiles that ITetheringManagerStatics2 needs to make a manager.
struct INetworkInformationStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE GetConnectionProfiles(IVectorViewOf<IConnectionProfile>** profiles) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInternetConnectionProfile(IConnectionProfile** profile) = 0;
    // The statics' later slots are not called.
};

} // namespace pondwick::tethering::abi

#pragma GCC diagnostic pop
