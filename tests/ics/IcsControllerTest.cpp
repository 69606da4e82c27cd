/*
 * Tests the ICS controller against a simulated sharing backend: which connections it counts as
 * shareable, how ShareConnection replaces other sharing, how a saved pair is restored, and what
 * Create, Refresh and Open leave behind when a backend call fails. Each test describes a machine
 * as a list of simulated connections, often arms a fault on a named backend call, then reads the
 * controller's table through Infos, FindConnection and GetConnectionCount and the side each
 * connection ends on through SharingSides. Tests that loop over cases destroy the controller at
 * the end of each pass, so the next CreateOver starts with none.
 */
#include "IcsTestFixture.h"
#include "ics/Netshell.h"
#include "platform/os/codepage.h"
#include "platform/sharing/backend.h"
#include "platform/sharing/module.h"

namespace pondwick::test {
namespace {

using sharing::SharingSide;
// Short names keep the rows of side tables in the cases below aligned and readable.
constexpr SharingSide Off = SharingSide::Off;
constexpr SharingSide Pub = SharingSide::Public;
constexpr SharingSide Priv = SharingSide::Private;

// Every status is tried with LAN media, and every other media type only while connected, so the
// one rule shown is LAN and not NCS_DISCONNECTED; media-disconnected, hardware-disabled and
// connecting LAN connections are still shareable.
TEST_F(IcsTest, OnlyLanConnectionsThatAreNotDisconnectedAreShareable) {
    static const struct {
        NETCON_MEDIATYPE media;
        NETCON_STATUS status;
        bool shareable;
    } kCases[] = {
        {NCM_LAN, NCS_CONNECTED, true},         {NCM_LAN, NCS_MEDIA_DISCONNECTED, true},
        {NCM_LAN, NCS_HARDWARE_DISABLED, true}, {NCM_LAN, NCS_CONNECTING, true},
        {NCM_LAN, NCS_DISCONNECTED, false},     {NCM_TUNNEL, NCS_CONNECTED, false},
        {NCM_PPPOE, NCS_CONNECTED, false},      {NCM_PHONE, NCS_CONNECTED, false},
        {NCM_BRIDGE, NCS_CONNECTED, false},     {NCM_SHAREDACCESSHOST_LAN, NCS_CONNECTED, false},
    };
    // Connection i+1 gets TestGuid(i+1) and the name "Connection i+1", so the table order checked
    // below matches the case order.
    std::vector<sim::SimConnection> machine;
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        machine.push_back(Conn(static_cast<int>(i + 1), kCases[i].media, kCases[i].status));
    }
    CreateOver(machine);
    const std::vector<InfoSnapshot> infos = Infos();
    ASSERT_EQ(infos.size(), std::size(kCases));
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        const GUID guid = TestGuid(static_cast<int>(i + 1));
        EXPECT_EQ(infos[i].guid, guid);
        EXPECT_EQ(infos[i].name, os::Utf8ToUtf16("Connection " + std::to_string(i + 1)));
        EXPECT_EQ(infos[i].shareable, kCases[i].shareable) << i;
        LONG index = -1;
        // An unshareable connection is still listed in the table, but FindConnection refuses it
        // with E_INVALIDARG rather than returning its index.
        EXPECT_EQ(m_pController->FindConnection(&guid, index), kCases[i].shareable ? S_OK : E_INVALIDARG)
            << i;
        if (kCases[i].shareable) {
            // The index is the table position, e.g. the third case (NCS_HARDWARE_DISABLED) is
            // found at index 2.
            EXPECT_EQ(index, static_cast<LONG>(i));
        }
    }
}

// An empty machine and a machine whose two connections are both unshareable must both open
// successfully.
TEST_F(IcsTest, AMachineWithNothingShareableOpensButSharesNothing) {
    for (const bool empty : {true, false}) {
        CreateOver(
            empty ? std::vector<sim::SimConnection>{}
                  : std::vector<sim::SimConnection>{Conn(1, NCM_TUNNEL), Conn(2, NCM_LAN, NCS_DISCONNECTED)});
        // Unshareable connections still count: the second pass reports 2 entries, not 0.
        EXPECT_EQ(m_pController->GetConnectionCount(), empty ? 0 : 2);
        const GUID one = TestGuid(1);
        LONG index = -1;
        EXPECT_EQ(m_pController->FindConnection(&one, index), E_INVALIDARG);
        // A null GUID pointer is refused with E_INVALIDARG.
        EXPECT_EQ(m_pController->FindConnection(nullptr, index), E_INVALIDARG);
        EXPECT_EQ(m_pController->ShareConnection(TestGuid(1), TestGuid(2)), E_INVALIDARG);
        CIcsController::Destroy(m_pController);
    }
}

// The calls column records each backend call as D (disable) or E (enable) plus the connection
// number, so E1 before E2 shows the public side is enabled before the private one, and every D
// comes before any E.
TEST_F(IcsTest, ShareConnectionSwitchesOtherSharingOffAndEnablesThePublicSideFirst) {
    static const struct {
        const char* what;
        // Connection 3 is media-disconnected yet shareable, so sharing on it must still be
        // switched off.
        std::vector<SharingSide> before; // connections 1-3 (LAN); 4 is a tunnel
        int publicConnection, privateConnection;
        HRESULT result;
        std::vector<SharingSide> after;
        std::vector<std::string> calls;
    } kCases[] = {
        {"already in force", {Pub, Priv, Off}, 1, 2, S_OK, {Pub, Priv, Off, Off}, {}},
        {"nothing shared", {Off, Off, Off}, 1, 2, S_OK, {Pub, Priv, Off, Off}, {"E1", "E2"}},
        {"a third shared", {Off, Off, Pub}, 1, 2, S_OK, {Pub, Priv, Off, Off}, {"D3", "E1", "E2"}},
        {"half in force", {Pub, Off, Priv}, 1, 2, S_OK, {Pub, Priv, Off, Off}, {"D1", "D3", "E1", "E2"}},
        {"reversed", {Priv, Pub, Off}, 1, 2, S_OK, {Pub, Priv, Off, Off}, {"D1", "D2", "E1", "E2"}},
        {"unknown public", {Pub, Off, Off}, 99, 2, E_INVALIDARG, {Pub, Off, Off, Off}, {}},
        {"unknown private", {Pub, Off, Off}, 2, 99, E_INVALIDARG, {Pub, Off, Off, Off}, {}},
        {"unshareable", {Pub, Off, Off}, 4, 2, E_INVALIDARG, {Pub, Off, Off, Off}, {}},
        {"one connection both sides", {Off, Off, Pub}, 1, 1, E_INVALIDARG, {Off, Off, Pub, Off}, {}},
    };
    for (const auto& c : kCases) {
        CreateOver({Conn(1, NCM_LAN, NCS_CONNECTED, c.before[0]),
                    Conn(2, NCM_LAN, NCS_CONNECTED, c.before[1]),
                    Conn(3, NCM_LAN, NCS_MEDIA_DISCONNECTED, c.before[2]), Conn(4, NCM_TUNNEL)});
        // Only calls made by ShareConnection itself are recorded, not those of the CreateOver
        // above.
        RecordSharingCalls();
        EXPECT_EQ(m_pController->ShareConnection(TestGuid(c.publicConnection), TestGuid(c.privateConnection)),
                  c.result)
            << c.what;
        // "half in force" traces the rule: connection 1 is already public, but the pair is
        // incomplete, so it is disabled and enabled again along with the others (D1, D3, E1, E2);
        // only a pair already complete as asked makes no calls.
        EXPECT_EQ(SharingSides(), c.after) << c.what;
        EXPECT_EQ(m_calls, c.calls) << c.what;
        // Refused cases ("unknown", "unshareable", one connection on both sides) make no calls and
        // leave every side as it was.
        if (SUCCEEDED(c.result)) {
            const std::vector<InfoSnapshot> infos = Infos();
            EXPECT_TRUE(infos[0].enabled && infos[0].isPublic && !infos[0].isPrivate) << c.what;
            EXPECT_TRUE(infos[1].enabled && infos[1].isPrivate && !infos[1].isPublic) << c.what;
            EXPECT_FALSE(infos[2].enabled) << c.what;
        }
        // The observer is cleared before Destroy so that teardown calls are not recorded.
        sharing::SetCallObserver({});
        CIcsController::Destroy(m_pController);
    }
}

TEST_F(IcsTest, AFailedEnableLeavesOnlyWhatWasAlreadyEnabled) {
    // Any failure code works here; it is expected back from ShareConnection unchanged.
    const HRESULT kCode = static_cast<HRESULT>(0x80070490u);
    static const struct {
        int failingConnection;
        std::vector<SharingSide> after;
    } kCases[] = {
        {1, {Off, Off, Off}},
        {2, {Pub, Off, Off}},
    };
    // Connection 3 starts public and is off in both cases, so other sharing is switched off before
    // the failing enable; if enabling connection 2 fails, connection 1 stays public and is not
    // rolled back.
    for (const auto& c : kCases) {
        CreateOver({Conn(1), Conn(2), Conn(3, NCM_LAN, NCS_CONNECTED, Pub)});
        ArmFault("EnableSharing", kCode, true, TestGuid(c.failingConnection));
        EXPECT_EQ(m_pController->ShareConnection(TestGuid(1), TestGuid(2)), kCode);
        EXPECT_EQ(SharingSides(), c.after);
        CIcsController::Destroy(m_pController);
    }
}

// Reading connection 1 fails, so it is left public, yet the loop still reaches connection 2 and
// switches it off.
TEST_F(IcsTest, DisableAllSharingGoesOnPastAConnectionItCannotRead) {
    CreateOver({Conn(1, NCM_LAN, NCS_CONNECTED, Pub), Conn(2, NCM_LAN, NCS_CONNECTED, Priv)});
    ArmFault("get_SharingEnabled", E_ACCESSDENIED, false, TestGuid(1));
    m_pController->DisableAllSharing();
    EXPECT_EQ(SharingSides(), (std::vector<SharingSide>{Pub, Off}));
}

// In these cases a saved pair comes back only when both a public and a private side were saved; a
// pair saved with only one side ends with every connection off.
TEST_F(IcsTest, RestoreBringsBackTheSavedPairOrSwitchesSharingOff) {
    static const struct {
        const char* what;
        std::vector<SharingSide> saved; // connections 1-3 when saving; 4 is a tunnel
        int sharePublic, sharePrivate;  // shared after saving; 0: nothing
        // Shrinking the machine and then calling Refresh shows restoration reaching saved indexes
        // that no longer exist.
        std::size_t keep;               // the first connections that stay, before a Refresh
        int disconnect;                 // a connection disconnected before that Refresh; 0: none
        std::vector<SharingSide> after;
    } kCases[] = {
        {"pair saved", {Pub, Priv, Off}, 3, 1, 4, 0, {Pub, Priv, Off, Off}},
        {"only public saved", {Pub, Off, Off}, 2, 3, 4, 0, {Off, Off, Off, Off}},
        {"only private saved", {Off, Off, Priv}, 2, 1, 4, 0, {Off, Off, Off, Off}},
        {"nothing saved", {Off, Off, Off}, 1, 2, 4, 0, {Off, Off, Off, Off}},
        {"public index past the table", {Off, Priv, Pub}, 1, 2, 2, 0, {Off, Priv}},
        {"public entry no longer shareable", {Priv, Off, Pub}, 1, 2, 4, 3, {Priv, Off, Off, Off}},
    };
    for (const auto& c : kCases) {
        CreateOver({Conn(1, NCM_LAN, NCS_CONNECTED, c.saved[0]), Conn(2, NCM_LAN, NCS_CONNECTED, c.saved[1]),
                    Conn(3, NCM_LAN, NCS_CONNECTED, c.saved[2]), Conn(4, NCM_TUNNEL)});
        m_pController->SaveSharingState();
        if (c.sharePublic != 0) {
            ASSERT_EQ(m_pController->ShareConnection(TestGuid(c.sharePublic), TestGuid(c.sharePrivate)), S_OK)
                << c.what;
        }
        // The machine is edited behind the open controller; only the Refresh below makes the
        // controller see the change.
        sim::SharingState state = ReadMachine();
        state.connections.resize(c.keep);
        for (sim::SimConnection& connection : state.connections) {
            if (c.disconnect != 0 && connection.guid == TestGuid(c.disconnect)) {
                connection.status = NCS_DISCONNECTED;
            }
        }
        WriteMachine(state.connections);
        ASSERT_EQ(m_pController->Refresh(), S_OK) << c.what;

        m_pController->RestoreSharingState();
        EXPECT_EQ(SharingSides(), c.after) << c.what;
        // The saved state is used up.
        m_pController->ShareConnection(TestGuid(1), TestGuid(2));
        m_pController->RestoreSharingState();
        EXPECT_EQ(SharingSides(), std::vector<SharingSide>(c.keep, Off)) << c.what;
        CIcsController::Destroy(m_pController);
    }
}

TEST_F(IcsTest, OpenOnAnOpenControllerChangesNothingAndRefreshRereads) {
    CreateOver({Conn(1), Conn(2)});
    std::vector<std::string> calls;
    sharing::SetCallObserver(
        [&](sharing::SharingCall call, const GUID*) { calls.emplace_back(sharing::SharingCallName(call)); });
    // Open on an already open controller returns E_UNEXPECTED, makes no backend call and keeps the
    // table.
    EXPECT_EQ(m_pController->Open(), E_UNEXPECTED);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(m_pController->GetConnectionCount(), 2);
    sharing::SetCallObserver({});

    WriteMachine({Conn(1), Conn(2), Conn(3)});
    EXPECT_EQ(m_pController->Refresh(), S_OK);
    EXPECT_EQ(m_pController->GetConnectionCount(), 3);
    // Close empties the table and releases every backend object; Open afterwards reads the machine
    // again and finds the third connection.
    m_pController->Close();
    EXPECT_EQ(m_pController->GetConnectionCount(), 0);
    EXPECT_EQ(sharing::LiveObjectCount(), 0);
    EXPECT_EQ(m_pController->Open(), S_OK);
    EXPECT_EQ(m_pController->GetConnectionCount(), 3);
}

TEST_F(IcsTest, CountingAndFillingPassesThatDisagree) {
    // Fewer on the filling pass: the entries past its end stay unfilled, and are never shareable.
    WriteMachine({Conn(1), Conn(2), Conn(3)});
    // The filling pass sees one connection fewer than the counting pass, so the table has 3
    // entries of which only 2 are filled.
    ArmFault(std::string(sim::kSecondPassFault), -1, true);
    ASSERT_EQ(CIcsController::Create(m_pController), S_OK);
    ASSERT_EQ(m_pController->GetConnectionCount(), 3);
    const std::vector<InfoSnapshot> infos = Infos();
    EXPECT_TRUE(infos[1].shareable);
    EXPECT_FALSE(infos[2].shareable);
    // An unfilled entry has GUID_NULL and an empty name, so no GUID lookup can reach it.
    EXPECT_EQ(infos[2].guid, GUID_NULL);
    EXPECT_TRUE(infos[2].name.empty());
    const GUID third = TestGuid(3);
    LONG index = -1;
    EXPECT_EQ(m_pController->FindConnection(&third, index), E_INVALIDARG);

    // More on the filling pass: the table keeps what was counted and filled, and Open fails.
    ArmFault(std::string(sim::kSecondPassFault), +1, true);
    // Now the filling pass sees one more connection than was counted: Refresh returns
    // E_UNEXPECTED, while the table keeps its count of 3 and its third entry is filled and
    // shareable.
    EXPECT_EQ(m_pController->Refresh(), E_UNEXPECTED);
    EXPECT_EQ(m_pController->GetConnectionCount(), 3);
    EXPECT_TRUE(Infos()[2].shareable);
}

// The window may read the table after a failed Refresh: the count never promises entries that do not exist.
TEST_F(IcsTest, AFailedRefreshLeavesACountThatMatchesTheTable) {
    // A connection of 0 arms the fault for any connection; after a failed Next or Reset, the table
    // is emptied to a count of 0.
    static const struct {
        const char* call;
        int connection;
        LONG count;
    } kCases[] = {
        {"Next", 0, 0},
        {"Reset", 0, 0},
    };
    for (const auto& c : kCases) {
        CreateOver({Conn(1), Conn(2), Conn(3)});
        ArmFault(c.call, E_FAIL, true,
                 c.connection != 0 ? std::optional<GUID>(TestGuid(c.connection)) : std::nullopt);
        EXPECT_EQ(m_pController->Refresh(), E_FAIL) << c.call;
        EXPECT_EQ(m_pController->GetConnectionCount(), c.count) << c.call;
        const std::vector<InfoSnapshot> infos = Infos();
        ASSERT_EQ(infos.size(), static_cast<std::size_t>(c.count)) << c.call;
        for (std::size_t i = 1; i < infos.size(); ++i) {
            EXPECT_FALSE(infos[i].shareable) << c.call << " entry " << i;
        }
        CIcsController::Destroy(m_pController);
    }
}

// Each case fails one call on the Create path once; Create must return the mapped code, leave the
// pointer null and undo the apartment, module, globals, COM objects and property blocks it had set
// up.
TEST_F(IcsTest, ACreateThatFailsLeavesNothingBehind) {
    static const struct {
        const char* call;
        HRESULT armed;
        int connection; // 0: any
        HRESULT result;
    } kCases[] = {
        {"LoadLibraryW", ERROR_MOD_NOT_FOUND, 0, HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)},
        {"GetProcAddress", ERROR_PROC_NOT_FOUND, 0, HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND)},
        {"CoInitializeEx", E_OUTOFMEMORY, 0, E_OUTOFMEMORY},
        {"CoCreateInstance", REGDB_E_CLASSNOTREG, 0, REGDB_E_CLASSNOTREG},
        {"get_SharingInstalled", E_ACCESSDENIED, 0, E_ACCESSDENIED},
        {"not-installed", 0, 0, E_UNEXPECTED},
        {"get_EnumEveryConnection", E_FAIL, 0, E_FAIL},
        {"get__NewEnum", E_FAIL, 0, E_FAIL},
        {"QueryInterface", E_NOINTERFACE, 0, E_NOINTERFACE},
        {"Next", E_FAIL, 0, E_FAIL},
        {"Reset", E_FAIL, 0, E_FAIL},
        {"second-pass", +1, 0, E_UNEXPECTED},
    };
    for (const auto& c : kCases) {
        WriteMachine({Conn(1, NCM_LAN, NCS_CONNECTED, Pub), Conn(2), Conn(3, NCM_TUNNEL)});
        ArmFault(c.call, c.armed, true,
                 c.connection != 0 ? std::optional<GUID>(TestGuid(c.connection)) : std::nullopt);
        EXPECT_EQ(CIcsController::Create(m_pController), c.result) << c.call;
        EXPECT_EQ(m_pController, nullptr) << c.call;
        EXPECT_EQ(sharing::ApartmentDepth(), 0) << c.call;
        EXPECT_EQ(sharing::LoadedModuleCount(), 0) << c.call;
        EXPECT_FALSE(g_bNetshellLoaded) << c.call;
        EXPECT_EQ(g_pfnNcFreeNetconProperties, nullptr) << c.call;
        EXPECT_EQ(sharing::LiveObjectCount(), 0) << c.call;
        EXPECT_EQ(sharing::LivePropertiesBlockCount(), 0) << c.call;
        // The armed one-shot fault was used up, proving the failing call was actually reached.
        EXPECT_TRUE(ReadMachine().faults.empty()) << c.call << " was never made";
    }
}

// One connection that cannot be read (a VPN or virtual-switch adapter on a real machine) must not take
// sharing away from the others: it is left out, and its snapshot says why.
TEST_F(IcsTest, AConnectionThatCannotBeReadIsLeftOutWithItsFailure) {
    static const struct {
        const char* call;
        HRESULT armed;
        int connection;
        // When the properties were read before the failure, the entry keeps its name and GUID.
        bool named; // the properties, and so the name and GUID, were read before the failure
    } kCases[] = {
        {"QueryInterface", E_NOINTERFACE, 2, false},
        {"GetProperties", E_ACCESSDENIED, 2, false},
        {"get_INetSharingConfigurationForINetConnection", E_FAIL, 1, true},
        {"get_SharingEnabled", E_FAIL, 2, true},
        {"get_SharingConnectionType", E_FAIL, 1, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.call);
        const int other = c.connection == 1 ? 2 : 1;
        const GUID unreadableGuid = TestGuid(c.connection);
        WriteMachine({Conn(1, NCM_LAN, NCS_CONNECTED, Pub), Conn(2), Conn(3, NCM_TUNNEL)});
        // The fault stays armed, so every read of that connection fails, while the other
        // connections read normally.
        ArmFault(c.call, c.armed, /*once=*/false, TestGuid(c.connection));
        ASSERT_EQ(CIcsController::Create(m_pController), S_OK);
        ASSERT_EQ(m_pController->GetConnectionCount(), 3);

        CIcsConnectionInfo* unreadable = m_pController->CreateConnectionInfo(c.connection - 1);
        CIcsConnectionInfo* readable = m_pController->CreateConnectionInfo(other - 1);
        ASSERT_TRUE(unreadable != nullptr && readable != nullptr);
        // m_hrRead keeps the failure code, so the snapshot says why the connection is not
        // shareable.
        EXPECT_EQ(unreadable->m_hrRead, c.armed);
        EXPECT_FALSE(unreadable->m_bShareable);
        EXPECT_EQ(unreadable->m_strName.empty(), !c.named);
        EXPECT_EQ(readable->m_hrRead, S_OK);
        EXPECT_TRUE(readable->m_bShareable);
        unreadable->Release();
        readable->Release();

        // Sharing with it reports why it cannot be used, where it can still be recognised.
        LONG index = -1;
        // A named entry can be matched by GUID, so lookups and shares report its read failure; an
        // unnamed one is unknown and gets E_INVALIDARG.
        EXPECT_EQ(m_pController->FindConnection(&unreadableGuid, index), c.named ? c.armed : E_INVALIDARG);
        EXPECT_EQ(m_pController->ShareConnection(TestGuid(other), unreadableGuid),
                  c.named ? c.armed : E_INVALIDARG);
        // GUID_NULL never matches, even though an unnamed unreadable entry has no GUID of its own.
        EXPECT_EQ(m_pController->FindConnection(&GUID_NULL, index), E_INVALIDARG);
        CIcsController::Destroy(m_pController);
    }
}

TEST_F(IcsTest, CreateOnAThreadWhoseApartmentIsStartedFailsAndUndoesItsStart) {
    WriteMachine({Conn(1)});
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    // With the thread's apartment already started, Create yields S_FALSE and no controller; the
    // depth stays at the test's own 1 and netshell is not left loaded.
    EXPECT_EQ(CIcsController::Create(m_pController), S_FALSE);
    EXPECT_EQ(m_pController, nullptr);
    EXPECT_EQ(sharing::ApartmentDepth(), 1);
    EXPECT_EQ(sharing::LoadedModuleCount(), 0);
    CoUninitialize();
}

TEST_F(IcsTest, DestroyWithANullPointerLeavesEverythingAsItIs) {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    ASSERT_EQ(LoadNetshell(), S_OK);
    CIcsController* none = nullptr;
    // Destroy on a null pointer touches nothing: the apartment and netshell stay as the test set
    // them up.
    CIcsController::Destroy(none);
    EXPECT_EQ(sharing::ApartmentDepth(), 1);
    EXPECT_EQ(sharing::LoadedModuleCount(), 1);
    EXPECT_TRUE(g_bNetshellLoaded);
    EXPECT_NE(g_pfnNcFreeNetconProperties, nullptr);
    UnloadNetshell();
    UnloadNetshell(); // a second unload does nothing
    EXPECT_EQ(sharing::LoadedModuleCount(), 0);
    CoUninitialize();
}

TEST_F(IcsTest, TheNetworkConnectionsModuleIsLoadedFromTheSystemFolderOnly) {
    ASSERT_EQ(LoadNetshell(), S_OK);
    // Netshell is loaded with LOAD_LIBRARY_SEARCH_SYSTEM32, so only the system folder is searched.
    EXPECT_EQ(sharing::LastLoadFlags(), static_cast<DWORD>(LOAD_LIBRARY_SEARCH_SYSTEM32));
    UnloadNetshell();
}

TEST_F(IcsTest, ConnectionRecordsAreSnapshotsThatOutliveTheTable) {
    CreateOver({Conn(1, NCM_LAN, NCS_CONNECTED, Pub), Conn(2)});
    // The caller owns the returned snapshot's single reference and must Release it.
    CIcsConnectionInfo* info = m_pController->CreateConnectionInfo(0);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetRefCount(), 1);
    EXPECT_EQ(m_pController->CreateConnectionInfo(-1), nullptr);
    // Indexes outside 0 to count-1 (here -1 and 2) give null rather than a snapshot.
    EXPECT_EQ(m_pController->CreateConnectionInfo(2), nullptr);

    WriteMachine({Conn(2)});
    ASSERT_EQ(m_pController->Refresh(), S_OK);
    CIcsController::Destroy(m_pController);
    // The snapshot still holds connection 1's values after a Refresh removed that connection and
    // the controller was destroyed.
    EXPECT_EQ(info->m_Guid, TestGuid(1));
    EXPECT_EQ(info->m_strName, TEXT("Connection 1"));
    EXPECT_TRUE(info->m_bSharingEnabled && info->m_bPublic && !info->m_bPrivate && info->m_bShareable);
    info->Release();
}

TEST_F(IcsTest, AttachRefusesMissingArguments) {
    CIcsConnectionEntry entry;
    // A default entry has no connection attached: Attach refuses null arguments, and methods that
    // need a connection return E_UNEXPECTED.
    EXPECT_EQ(entry.Attach(nullptr, nullptr, 0), E_INVALIDARG);
    EXPECT_EQ(entry.UpdateSharingState(), E_UNEXPECTED);
    EXPECT_EQ(entry.DisableSharingIfEnabled(), E_UNEXPECTED);
}

} // namespace
} // namespace pondwick::test
