/*
 * Tests the simulated network-sharing API through its COM-style entry points: apartment start
 * counting, creating the manager, loading the netshell module, enumeration, the sharing side each
 * connection holds, and armed faults. Each test writes a simulated machine into the fixture's
 * temporary folder with the SimMachine helpers. It then drives the manager, collection,
 * enumerator, connection and configuration objects in the order the API needs: CoInitializeEx,
 * CoCreateInstance, get_EnumEveryConnection, get__NewEnum, then Next. TearDown ends the apartment
 * and checks that the apartment depth and the live object, property block and loaded module
 * counters are all back to zero, so every test must release what it gets and free every block.
 */
#include "SimMachine.h"
#include "platform/os/handle.h"
#include "platform/sharing/backend.h"
#include "platform/sharing/module.h"
#include "platform/sharing/netcon.h"
#include "platform/sharing/objects.h"
#include "sim/sharing/SimSharingBackend.h"

#include <vector>

#include <gtest/gtest.h>

namespace pondwick::test {
namespace {

using sharing::SharingSide;

// Every test leaves no object, block, module load or apartment start behind.
class SharingApi : public ::testing::Test {
protected:
    // Must be S_OK rather than S_FALSE, which shows no earlier test left an apartment started on
    // this thread; ASSERT stops the test if it fails.
    void SetUp() override { ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK); }
    void TearDown() override {
        // Ends the apartment before the counters are read, so a test that starts extra apartments
        // must balance them itself or the depth check fails.
        CoUninitialize();
        EXPECT_EQ(sharing::ApartmentDepth(), 0);
        // The checks run after the test body, so an object, property block or module load the test
        // forgot shows up here as a non-zero count.
        EXPECT_EQ(sharing::LiveObjectCount(), 0);
        EXPECT_EQ(sharing::LivePropertiesBlockCount(), 0);
        EXPECT_EQ(sharing::LoadedModuleCount(), 0);
    }

    INetSharingManager* NewManager() {
        INetSharingManager* manager = nullptr;
        // EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
        // void; on failure the caller still gets the pointer back, so it must not rely on it.
        EXPECT_EQ(CoCreateInstance(CLSID_NetSharingManager, nullptr, CLSCTX_ALL, IID_INetSharingManager,
                                   reinterpret_cast<void**>(&manager)),
                  S_OK);
        return manager;
    }

    // The connections of one pass, each with its own reference.
    static std::vector<INetConnection*> Pass(IEnumNetSharingEveryConnection* enumerator) {
        std::vector<INetConnection*> connections;
        VARIANT var;
        // The VARIANT must be initialised before Next writes into it, and so that the VariantClear
        // after the loop also works when Next yielded nothing.
        VariantInit(&var);
        ULONG fetched = 0;
        // Stops at the first result other than S_OK, which is the end of the pass or an armed
        // failure; the fetched count is not checked.
        while (enumerator->Next(1, &var, &fetched) == S_OK) {
            INetConnection* connection = nullptr;
            // QueryInterface takes a reference of its own, so the connection outlives the
            // VariantClear that drops the variant's reference; the caller must release each one,
            // usually through ReleaseAll.
            EXPECT_EQ(var.punkVal->QueryInterface(IID_INetConnection, reinterpret_cast<void**>(&connection)),
                      S_OK);
            connections.push_back(connection);
            VariantClear(&var);
        }
        // Clears whatever the last, unsuccessful Next left in the VARIANT.
        VariantClear(&var);
        return connections;
    }

    // Only the enumerator's reference survives: the collection and the IUnknown from get__NewEnum
    // are released before returning, and the tests go on using the enumerator after that.
    static IEnumNetSharingEveryConnection* NewEnumerator(INetSharingManager* manager) {
        INetSharingEveryConnectionCollection* collection = nullptr;
        IUnknown* object = nullptr;
        IEnumNetSharingEveryConnection* enumerator = nullptr;
        EXPECT_EQ(manager->get_EnumEveryConnection(&collection), S_OK);
        EXPECT_EQ(collection->get__NewEnum(&object), S_OK);
        EXPECT_EQ(
            object->QueryInterface(IID_IEnumNetSharingEveryConnection, reinterpret_cast<void**>(&enumerator)),
            S_OK);
        object->Release();
        collection->Release();
        return enumerator;
    }

    static void ReleaseAll(std::vector<INetConnection*>& connections) {
        for (INetConnection* c : connections) {
            c->Release();
        }
        // Emptying the vector keeps a second ReleaseAll on it from releasing the same connections
        // again.
        connections.clear();
    }

    // Constructed before SetUp, it gives each test its own simulated folder, which WriteMachine
    // and ArmFault write into.
    TempSimDirectory m_dir;
};

// SetUp already started one apartment, so the depth starts at 1. A second multithreaded start
// answers S_FALSE but still counts; the apartment-threaded start is refused with
// RPC_E_CHANGED_MODE and does not count, so the depth is 2, not 3. One CoUninitialize brings it
// back to 1, leaving TearDown's call to reach 0.
TEST_F(SharingApi, ApartmentStartsAreCountedOnTheThread) {
    EXPECT_EQ(sharing::ApartmentDepth(), 1);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), RPC_E_CHANGED_MODE);
    EXPECT_EQ(sharing::ApartmentDepth(), 2);
    CoUninitialize();
    EXPECT_EQ(sharing::ApartmentDepth(), 1);
}

TEST_F(SharingApi, CreatingNeedsAStartedApartmentAndTheManagerClass) {
    CoUninitialize();
    // A non-null value before the call, so the check after it proves that a failed creation writes
    // null to the out pointer.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_NetSharingManager, nullptr, CLSCTX_ALL, IID_INetSharingManager, &object),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);
    // Started again so that TearDown's CoUninitialize stays balanced and the later creations have
    // an apartment.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    // An interface id used as the class id is not a registered class; the next call uses the right
    // class with an interface the manager does not offer.
    EXPECT_EQ(CoCreateInstance(IID_INetConnection, nullptr, CLSCTX_ALL, IID_INetSharingManager, &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(CLSID_NetSharingManager, nullptr, CLSCTX_ALL, IID_INetConnection, &object),
              E_NOINTERFACE);
}

// The name matches without regard to case, but it must be exact: no extension is added, a doubled
// one is refused and the empty name fails, each with ERROR_MOD_NOT_FOUND.
TEST_F(SharingApi, OnlyTheNetworkConnectionsModuleLoads) {
    static const struct {
        const WCHAR* name;
        DWORD error; // 0: loads
    } kCases[] = {
        {TEXT("netshell.dll"), 0},
        {TEXT("NetShell.DLL"), 0},
        {TEXT("netshell"), ERROR_MOD_NOT_FOUND},
        {TEXT("netshell.dll.dll"), ERROR_MOD_NOT_FOUND},
        {TEXT(""), ERROR_MOD_NOT_FOUND},
    };
    for (const auto& c : kCases) {
        // Cleared first, so the rows that load can check that the last error stays 0.
        SetLastError(0);
        HMODULE module = LoadLibraryW(c.name);
        EXPECT_EQ(module == nullptr, c.error != 0);
        EXPECT_EQ(GetLastError(), c.error);
        if (module != nullptr) {
            EXPECT_NE(GetProcAddress(module, "NcFreeNetconProperties"), nullptr);
            // Only NcFreeNetconProperties is exported; asking for any other name returns null and
            // sets ERROR_PROC_NOT_FOUND.
            EXPECT_EQ(GetProcAddress(module, "NcFreeNetconPropertiesEx"), nullptr);
            EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
            EXPECT_EQ(FreeLibrary(module), TRUE);
            // The second FreeLibrary failing shows the one load was the only reference, so the
            // loaded-module count is back where TearDown expects it.
            EXPECT_EQ(FreeLibrary(module), FALSE); // not loaded any more
        }
    }
}

TEST_F(SharingApi, EnumerationYieldsEveryConnectionWithItsProperties) {
    // Connection 2 is a tunnel that is media-disconnected and shares as public; the checks below
    // read all three back through the API.
    WriteMachine({Conn(1), Conn(2, NCM_TUNNEL, NCS_MEDIA_DISCONNECTED, SharingSide::Public)});
    INetSharingManager* manager = NewManager();
    VARIANT_BOOL installed = VARIANT_FALSE;
    EXPECT_EQ(manager->get_SharingInstalled(&installed), S_OK);
    EXPECT_EQ(installed, VARIANT_TRUE);

    IEnumNetSharingEveryConnection* enumerator = NewEnumerator(manager);
    std::vector<INetConnection*> connections = Pass(enumerator);
    // ASSERT because the test goes on to index connections[1].
    ASSERT_EQ(connections.size(), 2u);
    NETCON_PROPERTIES* properties = nullptr;
    ASSERT_EQ(connections[1]->GetProperties(&properties), S_OK);
    EXPECT_EQ(properties->guidId, TestGuid(2));
    EXPECT_EQ(WString(properties->pszwName), TEXT("Connection 2"));
    EXPECT_EQ(WString(properties->pszwDeviceName), TEXT("Test Adapter 2"));
    EXPECT_EQ(properties->MediaType, NCM_TUNNEL);
    EXPECT_EQ(properties->Status, NCS_MEDIA_DISCONNECTED);
    // GetProperties hands out one block that stays counted until it is freed, and TearDown checks
    // that it was.
    EXPECT_EQ(sharing::LivePropertiesBlockCount(), 1);
    // Freed through the function the loaded module exports, the path a caller of the real module
    // takes; the module is loaded and freed around it, so the module count returns to zero.
    HMODULE netshell = LoadLibraryW(TEXT("netshell.dll"));
    reinterpret_cast<PFN_NcFreeNetconProperties>(GetProcAddress(netshell, "NcFreeNetconProperties"))(
        properties);
    FreeLibrary(netshell);

    INetSharingConfiguration* configuration = nullptr;
    ASSERT_EQ(manager->get_INetSharingConfigurationForINetConnection(connections[1], &configuration), S_OK);
    VARIANT_BOOL enabled = VARIANT_FALSE;
    // Preset to the private type so the check below proves get_SharingConnectionType wrote the
    // public side that connection 2 holds.
    SHARINGCONNECTIONTYPE type = ICSSHARINGTYPE_PRIVATE;
    EXPECT_EQ(configuration->get_SharingEnabled(&enabled), S_OK);
    EXPECT_EQ(enabled, VARIANT_TRUE);
    EXPECT_EQ(configuration->get_SharingConnectionType(&type), S_OK);
    EXPECT_EQ(type, ICSSHARINGTYPE_PUBLIC);
    configuration->Release();

    // A Reset starts again at the first connection.
    EXPECT_EQ(enumerator->Reset(), S_OK);
    // The second pass hands out new references, released apart from the first pass's.
    std::vector<INetConnection*> again = Pass(enumerator);
    EXPECT_EQ(again.size(), 2u);
    ReleaseAll(again);
    // Connections go first, then the enumerator, then the manager, so nothing is still counted
    // when TearDown checks.
    ReleaseAll(connections);
    enumerator->Release();
    manager->Release();
}

// Drives the backend directly, without the COM objects. Each row's after list gives the sides of
// connections 1 to 3, read back through SharingSides. Setting a side a connection already holds
// succeeds again. A side held by another connection gives sim::kSideTaken and changes nothing,
// which is why 1 cannot move to private while 2 holds it. Once 2 is Off, 1 moves to private and
// its public side is freed, so 3 can take public. An unknown connection (9) gives a not-found
// error.
TEST_F(SharingApi, EachSideIsHeldByOneConnection) {
    WriteMachine({Conn(1), Conn(2), Conn(3)});
    sharing::SharingBackend& backend = sharing::ActiveSharingBackend();
    static const struct {
        int connection;
        SharingSide side;
        HRESULT result;
        std::vector<SharingSide> after;
    } kSteps[] = {
        {1, SharingSide::Public, S_OK, {SharingSide::Public, SharingSide::Off, SharingSide::Off}},
        {1, SharingSide::Public, S_OK, {SharingSide::Public, SharingSide::Off, SharingSide::Off}},
        {2, SharingSide::Public, sim::kSideTaken, {SharingSide::Public, SharingSide::Off, SharingSide::Off}},
        {2, SharingSide::Private, S_OK, {SharingSide::Public, SharingSide::Private, SharingSide::Off}},
        {3,
         SharingSide::Private,
         sim::kSideTaken,
         {SharingSide::Public, SharingSide::Private, SharingSide::Off}},
        {1,
         SharingSide::Private,
         sim::kSideTaken,
         {SharingSide::Public, SharingSide::Private, SharingSide::Off}},
        {2, SharingSide::Off, S_OK, {SharingSide::Public, SharingSide::Off, SharingSide::Off}},
        {1, SharingSide::Private, S_OK, {SharingSide::Private, SharingSide::Off, SharingSide::Off}},
        {3, SharingSide::Public, S_OK, {SharingSide::Private, SharingSide::Off, SharingSide::Public}},
        {9,
         SharingSide::Public,
         HRESULT_FROM_WIN32(ERROR_NOT_FOUND),
         {SharingSide::Private, SharingSide::Off, SharingSide::Public}},
    };
    int step = 0;
    for (const auto& s : kSteps) {
        // The step index goes into each failure message so that a failing row can be found in the
        // table.
        EXPECT_EQ(backend.SetSharing(TestGuid(s.connection), s.side), s.result) << "step " << step;
        EXPECT_EQ(SharingSides(), s.after) << "step " << step;
        ++step;
    }
}

// Each call named by the facility fails when armed, once or until cleared.
TEST_F(SharingApi, ArmedFaultsFailTheirCall) {
    WriteMachine({Conn(1), Conn(2)});
    // Every armed call in this test must fail with exactly this code.
    const HRESULT kCode = static_cast<HRESULT>(0x80041234u);
    static const sharing::SharingCall kCalls[] = {
        sharing::SharingCall::CoCreateInstance,
        sharing::SharingCall::get_SharingInstalled,
        sharing::SharingCall::get_EnumEveryConnection,
        sharing::SharingCall::get__NewEnum,
        sharing::SharingCall::Next,
        sharing::SharingCall::Reset,
        sharing::SharingCall::GetProperties,
        sharing::SharingCall::get_INetSharingConfigurationForINetConnection,
        sharing::SharingCall::get_SharingEnabled,
        sharing::SharingCall::EnableSharing,
        sharing::SharingCall::DisableSharing,
        sharing::SharingCall::QueryInterface,
    };
    // With once, the first call fails and the second works; without it, both fail.
    for (const bool once : {true, false}) {
        for (const sharing::SharingCall call : kCalls) {
            // The call's name is what ArmFault stores, so this is the name the simulated objects
            // look for.
            const std::string name(sharing::SharingCallName(call));
            // Every object is made before the fault is armed, so the setup calls cannot use up or
            // trip the fault.
            INetSharingManager* manager = NewManager();
            IEnumNetSharingEveryConnection* enumerator = NewEnumerator(manager);
            std::vector<INetConnection*> connections = Pass(enumerator);
            ASSERT_EQ(connections.size(), 2u);
            INetSharingConfiguration* configuration = nullptr;
            ASSERT_EQ(manager->get_INetSharingConfigurationForINetConnection(connections[0], &configuration),
                      S_OK);

            ArmFault(name, kCode, once);
            // Makes the armed call once and gives its result; every object it makes is released.
            const auto makeCall = [&]() -> HRESULT {
                void* object = nullptr;
                VARIANT var;
                VariantInit(&var);
                VARIANT_BOOL flag = VARIANT_FALSE;
                NETCON_PROPERTIES* properties = nullptr;
                // Preset to a failure other than kCode, so a call kind with no case here can never
                // look like an armed failure.
                HRESULT hr = E_FAIL;
                switch (call) {
                case sharing::SharingCall::CoCreateInstance:
                    hr = CoCreateInstance(CLSID_NetSharingManager, nullptr, CLSCTX_ALL,
                                          IID_INetSharingManager, &object);
                    break;
                case sharing::SharingCall::get_SharingInstalled:
                    hr = manager->get_SharingInstalled(&flag);
                    break;
                case sharing::SharingCall::get_EnumEveryConnection:
                    hr = manager->get_EnumEveryConnection(
                        reinterpret_cast<INetSharingEveryConnectionCollection**>(&object));
                    break;
                case sharing::SharingCall::get__NewEnum: {
                    INetSharingEveryConnectionCollection* collection = nullptr;
                    // Its own fault check is for another call, so this does not use up the armed one.
                    manager->get_EnumEveryConnection(&collection);
                    hr = collection->get__NewEnum(reinterpret_cast<IUnknown**>(&object));
                    collection->Release();
                    break;
                }
                case sharing::SharingCall::Next:
                    // Reset first so each Next starts at the first connection; only Next is armed
                    // in this case, so the Reset does not use the fault.
                    enumerator->Reset();
                    hr = enumerator->Next(1, &var, nullptr);
                    break;
                case sharing::SharingCall::Reset:
                    hr = enumerator->Reset();
                    break;
                case sharing::SharingCall::GetProperties:
                    // The fault is armed for no single connection, so any connection's
                    // GetProperties trips it; connection 2 is used here.
                    hr = connections[1]->GetProperties(&properties);
                    break;
                case sharing::SharingCall::get_INetSharingConfigurationForINetConnection:
                    hr = manager->get_INetSharingConfigurationForINetConnection(
                        connections[1], reinterpret_cast<INetSharingConfiguration**>(&object));
                    break;
                case sharing::SharingCall::get_SharingEnabled:
                    hr = configuration->get_SharingEnabled(&flag);
                    break;
                case sharing::SharingCall::EnableSharing:
                    hr = configuration->EnableSharing(ICSSHARINGTYPE_PUBLIC);
                    break;
                case sharing::SharingCall::DisableSharing:
                    hr = configuration->DisableSharing();
                    break;
                case sharing::SharingCall::QueryInterface:
                    hr = connections[1]->QueryInterface(IID_INetConnection, &object);
                    break;
                default:
                    break;
                }
                // A call that succeeds leaves a reference in object, and releasing it keeps
                // TearDown's live-object count at zero; a failed call leaves it null.
                if (object != nullptr) {
                    static_cast<IUnknown*>(object)->Release();
                }
                VariantClear(&var);
                if (properties != nullptr) {
                    // Freed directly through the sharing library rather than the loaded module, so
                    // no module load is counted.
                    sharing::FreeNetconProperties(properties);
                }
                return hr;
            };
            EXPECT_EQ(makeCall(), kCode) << name;
            // The second call fails only when the fault was armed to stay until cleared.
            EXPECT_EQ(makeCall() == kCode, !once) << name << (once ? " once" : " always");
            // Done before the releases, so no armed fault is left in the machine while the objects
            // are released or the next call's objects are made.
            WriteMachine({Conn(1), Conn(2)}); // clears the faults and the sharing

            configuration->Release();
            ReleaseAll(connections);
            enumerator->Release();
            manager->Release();
        }
    }
}

TEST_F(SharingApi, AFaultForOneConnectionLeavesTheOthersAlone) {
    WriteMachine({Conn(1), Conn(2)});
    // The fault names connection 2 and stays armed, so only that connection's GetProperties fails.
    ArmFault("GetProperties", E_ACCESSDENIED, false, TestGuid(2));
    INetSharingManager* manager = NewManager();
    IEnumNetSharingEveryConnection* enumerator = NewEnumerator(manager);
    std::vector<INetConnection*> connections = Pass(enumerator);
    NETCON_PROPERTIES* properties = nullptr;
    EXPECT_EQ(connections[0]->GetProperties(&properties), S_OK);
    // Connection 1's block must be freed, or TearDown's block count stays above zero.
    sharing::FreeNetconProperties(properties);
    EXPECT_EQ(connections[1]->GetProperties(&properties), E_ACCESSDENIED);
    // A failed GetProperties leaves the out pointer null.
    EXPECT_EQ(properties, nullptr);
    ReleaseAll(connections);
    enumerator->Release();
    manager->Release();
}

TEST_F(SharingApi, SharingCanReportItselfNotInstalled) {
    // Armed once with code 0: get_SharingInstalled still returns S_OK but reports sharing as not
    // installed, and the next call reports it installed again because the fault was used up.
    ArmFault(std::string(sim::kNotInstalledFault), 0, true);
    INetSharingManager* manager = NewManager();
    // Preset to true so that the first check proves the call wrote false.
    VARIANT_BOOL installed = VARIANT_TRUE;
    EXPECT_EQ(manager->get_SharingInstalled(&installed), S_OK);
    EXPECT_EQ(installed, VARIANT_FALSE);
    EXPECT_EQ(manager->get_SharingInstalled(&installed), S_OK);
    EXPECT_EQ(installed, VARIANT_TRUE);
    manager->Release();
}

// The armed code is not an error but a count added to the number of connections the pass after a
// Reset yields. With three connections, +2 gives 5, -1 gives 2 and 0 gives 3, while -7 yields none
// at all rather than a negative count. The fault is armed once, so the third pass yields the real
// three again.
TEST_F(SharingApi, APassAfterResetCanYieldMoreOrFewer) {
    static const struct {
        HRESULT skew;
        std::size_t secondPass;
    } kCases[] = {{+2, 5}, {-1, 2}, {-7, 0}, {0, 3}};
    for (const auto& c : kCases) {
        // Written again for each case so that every case starts from a machine with three
        // connections and only its own fault.
        WriteMachine({Conn(1), Conn(2), Conn(3)});
        ArmFault(std::string(sim::kSecondPassFault), c.skew, true);
        INetSharingManager* manager = NewManager();
        IEnumNetSharingEveryConnection* enumerator = NewEnumerator(manager);
        std::vector<INetConnection*> first = Pass(enumerator);
        EXPECT_EQ(first.size(), 3u) << c.skew;
        ASSERT_EQ(enumerator->Reset(), S_OK);
        std::vector<INetConnection*> second = Pass(enumerator);
        EXPECT_EQ(second.size(), c.secondPass) << c.skew;
        ASSERT_EQ(enumerator->Reset(), S_OK);
        std::vector<INetConnection*> third = Pass(enumerator);
        EXPECT_EQ(third.size(), 3u) << "armed once: " << c.skew;
        ReleaseAll(first);
        ReleaseAll(second);
        ReleaseAll(third);
        enumerator->Release();
        manager->Release();
    }
}

// The armed value may be a plain Win32 code or one wrapped by HRESULT_FROM_WIN32; either way
// GetLastError gives the plain Win32 code.
TEST_F(SharingApi, TheLoaderCallsFailWithAWin32Error) {
    static const struct {
        const char* call;
        HRESULT armed;
        DWORD lastError;
    } kCases[] = {
        {"LoadLibraryW", ERROR_MOD_NOT_FOUND, ERROR_MOD_NOT_FOUND},
        {"LoadLibraryW", HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), ERROR_ACCESS_DENIED},
        {"GetProcAddress", ERROR_PROC_NOT_FOUND, ERROR_PROC_NOT_FOUND},
    };
    for (const auto& c : kCases) {
        ArmFault(c.call, c.armed, true);
        HMODULE module = LoadLibraryW(TEXT("netshell.dll"));
        if (std::string(c.call) == "LoadLibraryW") {
            EXPECT_EQ(module, nullptr);
        } else {
            // Only GetProcAddress is armed in this row, so the load itself must work; the module
            // is freed so the module count returns to zero.
            ASSERT_NE(module, nullptr);
            EXPECT_EQ(GetProcAddress(module, "NcFreeNetconProperties"), nullptr);
            FreeLibrary(module);
        }
        // In the GetProcAddress row this is read after FreeLibrary, so a FreeLibrary that succeeds
        // must leave the last error as GetProcAddress set it.
        EXPECT_EQ(GetLastError(), c.lastError) << c.call;
    }
}

} // namespace
} // namespace pondwick::test
