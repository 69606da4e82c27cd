// The Mobile Hotspot calls over the simulated tethering manager: opening it (and the system's own, which
// Wine does not have), the name and passphrase, start and stop with each status the system can answer, the
// clients, the fixed client limit, the switch-off without clients, and operations that end late or never.
#include "platform/tethering/windows/hotspot.h"

#include "platform/win/errors.h"
#include "tethering/windows/SimTethering.h"

#include <gtest/gtest.h>

namespace pondwick::tethering {
namespace {

using abi::TetheringOperationalState;
using abi::TetheringOperationStatus;
using testing::Ending;

// Long enough for an operation that ends late, short enough that one that never ends costs little.
constexpr DWORD kWaitLimitMs = 300;

// Each test gets a fresh simulated state; m_activation keeps a reference to m_state, so m_state
// must stay declared first.
class MobileHotspotTest : public ::testing::Test {
protected:
    // The simulation makes and reads its strings through the bound runtime, so without it no test
    // can run and the fixture stops here.
    void SetUp() override { ASSERT_NE(BoundRuntime(), nullptr) << "combase.dll"; }
    void TearDown() override {
        // The hotspot is released first so that its references to simulated objects are gone
        // before the counts are read; otherwise every test would seem to leak.
        m_hotspot.reset();
        std::lock_guard lock(m_state.mutex);
        EXPECT_EQ(m_state.liveObjects, 0) << "objects still referenced";
        // closedBeforeEnd counts Close calls on operations still reporting Started, including ones
        // the hotspot gave up waiting for.
        EXPECT_EQ(m_state.closedBeforeEnd, 0) << "an operation closed while it ran";
    }

    MobileHotspot& Open() {
        // The wait limit bounds how long an operation is awaited before ERROR_TIMEOUT is returned.
        EXPECT_EQ(MobileHotspot::Open(m_activation, kWaitLimitMs, m_hotspot), S_OK);
        return *m_hotspot;
    }
    void Set(Ending ending) {
        // Operations copy the ending when they are made, so a change affects only operations
        // started afterwards; the lock is the one the manager takes when it reads the ending.
        std::lock_guard lock(m_state.mutex);
        m_state.ending = ending;
    }

    testing::SimTetheringState m_state;
    testing::SimActivation m_activation{m_state};
    std::unique_ptr<MobileHotspot> m_hotspot;
};

TEST_F(MobileHotspotTest, OpensOnlyWhereTheSystemHasItAndSomethingToShare) {
    std::unique_ptr<MobileHotspot> none;
    // Wine registers no tethering manager: the program's cue to fall back.
    EXPECT_EQ(MobileHotspot::Open(SystemActivation(), kWaitLimitMs, none), REGDB_E_CLASSNOTREG);
    // With no classes registered, the activation refuses every factory before any object is made.
    m_state.classesRegistered = false;
    EXPECT_EQ(MobileHotspot::Open(m_activation, kWaitLimitMs, none), REGDB_E_CLASSNOTREG);
    m_state.classesRegistered = true;
    // Without an internet profile there is nothing to share, and Open reports the network
    // unreachable instead.
    m_state.internetProfile = false;
    EXPECT_EQ(MobileHotspot::Open(m_activation, kWaitLimitMs, none),
              HRESULT_FROM_WIN32(ERROR_NETWORK_UNREACHABLE));
    EXPECT_EQ(none, nullptr);
}

TEST_F(MobileHotspotTest, StartsAndStopsWithTheSwitchOffWithoutClientsOffMeanwhile) {
    MobileHotspot& hotspot = Open();
    OperationOutcome outcome;
    ASSERT_EQ(hotspot.Start(outcome), S_OK);
    EXPECT_EQ(outcome.error, 0u);
    TetheringOperationalState state{};
    ASSERT_EQ(hotspot.State(state), S_OK);
    EXPECT_EQ(state, TetheringOperationalState::On);
    // The switch-off without clients must be off while the hotspot runs and back on after the
    // stop; the simulation records each change in noConnectionsTimeout.
    EXPECT_FALSE(m_state.noConnectionsTimeout);
    ASSERT_EQ(hotspot.Stop(outcome), S_OK);
    EXPECT_EQ(outcome.error, 0u);
    ASSERT_EQ(hotspot.State(state), S_OK);
    EXPECT_EQ(state, TetheringOperationalState::Off);
    EXPECT_TRUE(m_state.noConnectionsTimeout);
}

TEST_F(MobileHotspotTest, TheSwitchOffComesBackWhenAStartFailsOrTheProgramEnds) {
    MobileHotspot& hotspot = Open();
    // WiFiDeviceOff makes the start fail inside the operation's result, not in the call, so Start
    // still returns S_OK and the failure shows in outcome.error.
    m_state.startStatus = TetheringOperationStatus::WiFiDeviceOff;
    OperationOutcome outcome;
    ASSERT_EQ(hotspot.Start(outcome), S_OK);
    EXPECT_NE(outcome.error, 0u);
    EXPECT_TRUE(m_state.noConnectionsTimeout);
    m_state.startStatus = TetheringOperationStatus::Success;
    ASSERT_EQ(hotspot.Start(outcome), S_OK);
    EXPECT_FALSE(m_state.noConnectionsTimeout);
    m_hotspot.reset();
    EXPECT_TRUE(m_state.noConnectionsTimeout);
}

TEST_F(MobileHotspotTest, ASystemWithoutTheSwitchOffCallsStillStarts) {
    // The activation then refuses the factory for ITetheringManagerStatics4, where the switch-off
    // calls live, so the hotspot cannot change the setting and it stays on.
    m_state.timeoutCallsPresent = false;
    OperationOutcome outcome;
    ASSERT_EQ(Open().Start(outcome), S_OK);
    EXPECT_EQ(outcome.error, 0u);
    EXPECT_TRUE(m_state.noConnectionsTimeout);
}

TEST_F(MobileHotspotTest, EveryFailureStatusIsItsCodeAndWords) {
    MobileHotspot& hotspot = Open();
    m_state.additionalMessage = L"operator says no";
    // Statuses 1 to 11 are each a failure; OutcomeOfStatus gives the error and words each one
    // should produce, and the same table serves Start and Stop.
    for (std::int32_t status = 1; status <= 11; ++status) {
        m_state.startStatus = static_cast<TetheringOperationStatus>(status);
        m_state.stopStatus = static_cast<TetheringOperationStatus>(status);
        const OperationOutcome expected = OutcomeOfStatus(status);
        OperationOutcome started;
        ASSERT_EQ(hotspot.Start(started), S_OK) << status;
        EXPECT_EQ(started.error, expected.error) << status;
        EXPECT_EQ(started.words, expected.words) << status;
        EXPECT_EQ(started.details, L"operator says no") << status;
        OperationOutcome stopped;
        ASSERT_EQ(hotspot.Stop(stopped), S_OK) << status;
        EXPECT_EQ(stopped.error, expected.error) << status;
    }
}

TEST_F(MobileHotspotTest, NameAndPassphraseGoToTheSystemAndComeBack) {
    MobileHotspot& hotspot = Open();
    std::wstring name;
    std::wstring passphrase;
    ASSERT_EQ(hotspot.ReadConfiguration(name, passphrase), S_OK);
    EXPECT_EQ(name, L"SYSTEM-1234");
    const std::wstring newName = L"alder";
    // A null pointer leaves that part as the system has it, so after the second call the name set
    // here is still in place.
    ASSERT_EQ(hotspot.Configure(&newName, nullptr), S_OK);
    const std::wstring newPassphrase = L"7kqm-x3vp-c9wd";
    ASSERT_EQ(hotspot.Configure(nullptr, &newPassphrase), S_OK);
    ASSERT_EQ(hotspot.ReadConfiguration(name, passphrase), S_OK);
    EXPECT_EQ(name, L"alder");
    EXPECT_EQ(passphrase, L"7kqm-x3vp-c9wd");
    EXPECT_EQ(m_state.configureCalls, 2);
}

TEST_F(MobileHotspotTest, TheClientLimitIsTheSystemsAndTheClientsCarryTheirNames) {
    MobileHotspot& hotspot = Open();
    m_state.maxClientCount = 8;
    // The first client's names hold an IPv4 address, a host name, an IPv6 address and a domain
    // name; the second client has none.
    m_state.clients = {
        {L"02:11:22:33:44:01", {L"192.168.137.11", L"alder-phone", L"fe80::11", L"alder-phone.local"}},
        {L"02:11:22:33:44:02", {}}};
    UINT32 limit = 0;
    ASSERT_EQ(hotspot.MaxClientCount(limit), S_OK);
    EXPECT_EQ(limit, 8u);
    std::vector<TetheringClientInfo> clients;
    ASSERT_EQ(hotspot.Clients(clients), S_OK);
    ASSERT_EQ(clients.size(), 2u);
    EXPECT_EQ(clients[0].mac, L"02:11:22:33:44:01");
    // Only names the simulation types as domain names count as host names, and only the IPv4 one
    // counts as an address; the IPv6 name is in neither list.
    EXPECT_EQ(clients[0].hostNames, (std::vector<std::wstring>{L"alder-phone", L"alder-phone.local"}));
    EXPECT_EQ(clients[0].addresses, std::vector<std::wstring>{L"192.168.137.11"});
    EXPECT_EQ(clients[1].mac, L"02:11:22:33:44:02");
    EXPECT_TRUE(clients[1].hostNames.empty());
}

TEST_F(MobileHotspotTest, OperationsThatEndLateAreAwaitedAndThoseThatNeverEndAreGivenUp) {
    MobileHotspot& hotspot = Open();
    OperationOutcome outcome;
    // A late operation reports Started for three looks and Completed on the fourth, well within
    // the wait limit.
    Set(Ending::Late);
    ASSERT_EQ(hotspot.Start(outcome), S_OK);
    EXPECT_EQ(outcome.error, 0u);
    ASSERT_EQ(hotspot.Stop(outcome), S_OK);
    // A never-ending operation stays Started and ignores Cancel, so the wait runs out; TearDown
    // still expects it to be released and not closed.
    Set(Ending::Never);
    EXPECT_EQ(hotspot.Start(outcome), HRESULT_FROM_WIN32(ERROR_TIMEOUT));
    const std::wstring name = L"never";
    EXPECT_EQ(hotspot.Configure(&name, nullptr), HRESULT_FROM_WIN32(ERROR_TIMEOUT));
    Set(Ending::WithError);
    // With an error ending, the operation reports Error and get_ErrorCode returns this failure,
    // which Stop passes on as its own result.
    m_state.failure = E_ACCESSDENIED;
    EXPECT_EQ(hotspot.Stop(outcome), E_ACCESSDENIED);
}

} // namespace
} // namespace pondwick::tethering
