// Every wireless-service and sharing call that start-up, start, stop, refresh and close make, failed in turn.
// Each phase is first run cleanly to learn its calls; then once per call and occurrence with that call
// failing. Every run must end without a crash or a hang, show the box and write the line the failure calls
// for, release what it took, and leave in the service the settings of the last write that succeeded.
#include "CallRecorder.h"
#include "HotspotFixture.h"
#include "platform/os/codepage.h"
#include "platform/sharing/backend.h"
#include "platform/sharing/default_backend.h"
#include "platform/win/errors.h"
#include "platform/wlansvc/wlanapi.h"
#include "sim/sharing/SharingState.h"
#include "wlan/WlanHostedNetwork.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <optional>

namespace pondwick::test {
namespace {

using sharing::SharingSide;

constexpr DWORD kWlanFailure = 31; // ERROR_GEN_FAILURE, shown as 8007001f
constexpr HRESULT kSharingFailure = E_FAIL;
constexpr char kHostedName[] = "Local Area Connection* 2";
constexpr WCHAR kDefaultKey[] = TEXT("SoftApDefault98760");
constexpr BYTE kClientMac[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
constexpr int kAnyOccurrence = -1;

constexpr WCHAR kStartFailed[] = TEXT("Failed to start the hosted network. Error code 8007001f.");
constexpr WCHAR kShareFailed[] = TEXT("Failed to enable ICS. Error code 80004005.");
constexpr WCHAR kStartFailedInSharing[] = TEXT("Failed to start the hosted network. Error code 80004005.");
constexpr WCHAR kShareFailedUnrecognised[] = TEXT("Failed to enable ICS. Error code 80070057.");
constexpr WCHAR kStartFailedUnrecognised[] = TEXT("Failed to start the hosted network. Error code 80070057.");
// E_FAIL given as a Win32 error, as the loader's calls give theirs.
constexpr WCHAR kShareFailedLoading[] = TEXT("Failed to enable ICS. Error code 80074005.");
constexpr WCHAR kStartFailedLoading[] = TEXT("Failed to start the hosted network. Error code 80074005.");
constexpr WCHAR kLeftOutHeading[] =
    TEXT("These network connections cannot be read, so they are left out of the Internet Source list:");
constexpr WCHAR kStopFailed[] = TEXT("Failed to stop the hostednetwork. Error code 8007001f.");
constexpr WCHAR kIcsInitialized[] = TEXT("Successfully initialized ICS manager.");
constexpr WCHAR kIcsFailed[] = TEXT("Failed to initialize ICS manager.");
constexpr WCHAR kWifiInitialized[] = TEXT("Successfully initialized WiFi manager.");
constexpr WCHAR kWifiFailed[] = TEXT("Failed to initialize WiFi manager.");
constexpr WCHAR kIcsEnabled[] = TEXT("Successfully enabled ICS.");
constexpr WCHAR kIcsDisabled[] = TEXT("Successfully disabled ICS.");
constexpr WCHAR kStopped[] = TEXT("Stopped using hosted network.");

// The Lasting phases fail the chosen call and every later call of the same name.
enum class Phase {
    StartUp,
    StartUpWithoutKey,
    Start,
    StartOnOlderWindows,
    StartLasting,
    StartOnOlderWindowsLasting,
    Stop,
    Refresh,
    Close
};

bool IsLasting(Phase phase) {
    return phase == Phase::StartLasting || phase == Phase::StartOnOlderWindowsLasting;
}

// What the phase does, whatever the failure's duration.
Phase Steps(Phase phase) {
    switch (phase) {
    case Phase::StartLasting:
        return Phase::Start;
    case Phase::StartOnOlderWindowsLasting:
        return Phase::StartOnOlderWindows;
    default:
        return phase;
    }
}

const char* PhaseName(Phase phase) {
    switch (phase) {
    case Phase::StartUp:
        return "start-up";
    case Phase::StartUpWithoutKey:
        return "start-up without a key";
    case Phase::Start:
        return "start";
    case Phase::StartOnOlderWindows:
        return "start on an older version";
    case Phase::StartLasting:
        return "start, the failure lasting";
    case Phase::StartOnOlderWindowsLasting:
        return "start on an older version, the failure lasting";
    case Phase::Stop:
        return "stop";
    case Phase::Refresh:
        return "refresh";
    case Phase::Close:
        return "close";
    }
    return "?";
}

// What a phase ends in when one of its calls fails.
enum class Outcome {
    Unaffected,               // as without the failure: it was swallowed, or the call was tried again
    IcsManagerFails,          // start-up goes on without the sharing manager: no sources, the hotspot set up
    ConnectionLeftOut,        // one box names a connection that cannot be read; the others are listed
    WifiManagerFails,         // start-up goes no further than the hosted network manager
    SettingsNotLoaded,        // start-up completes, but the fields stay empty
    StartFails,               // the start's box; the window idle and the network not running
    StartFailsAfterSharing,   // the same, after sharing was set up and undone
    StartsWithoutSharing,     // started, nothing shared, no message
    ShareFails,               // both boxes of a failed share; started only where the start comes first
    ShareFailsLeavingSharing, // the same, with the public side left shared: it cannot be read to be undone
    ShareFailsUnrecognised,   // as ShareFails, a side no longer recognised: its properties cannot be read
    ShareFailsLoading,        // as ShareFails, netshell not loaded: the failure is a Win32 error
    StopFails,                // the stop's box; the window and the network still started
    SourcesShrink,            // refresh: sources may be missing, no message; the next refresh has them all
    SourcesLeftOut,           // refresh: as SourcesShrink, with one box naming the connection left out
};

// What the service holds afterwards. A start writes the name and limit, then the key.
enum class Stored { Preset, DefaultKey, NameAndLimit, All };

struct Expectation {
    Phase phase;
    const char* call; // null: every call of the phase not listed before it
    int occurrence;   // counted per call name from 0, or kAnyOccurrence
    Outcome outcome;
    Stored stored;
};

// The first row that matches decides.
const Expectation kExpectations[] = {
    // Start-up: the manager's Open is all or nothing; the settings load, which reads the name and limit
    // again (the fourth property query), stops at its first failure, but a failed adapter query only keeps
    // the adapter unknown, until the sources are filled and ask again.
    {Phase::StartUp, "WlanHostedNetworkQueryStatus", 1, Outcome::Unaffected, Stored::Preset},
    {Phase::StartUp, "WlanHostedNetworkQueryProperty", 3, Outcome::SettingsNotLoaded, Stored::Preset},
    {Phase::StartUpWithoutKey, "WlanHostedNetworkQueryProperty", 3, Outcome::SettingsNotLoaded,
     Stored::Preset},
    {Phase::StartUp, "WlanHostedNetworkQuerySecondaryKey", kAnyOccurrence, Outcome::SettingsNotLoaded,
     Stored::Preset},
    {Phase::StartUpWithoutKey, "WlanHostedNetworkQueryStatus", 1, Outcome::Unaffected, Stored::DefaultKey},
    {Phase::StartUpWithoutKey, "WlanHostedNetworkQuerySecondaryKey", kAnyOccurrence,
     Outcome::SettingsNotLoaded, Stored::Preset},
    {Phase::StartUpWithoutKey, "WlanHostedNetworkSetSecondaryKey", kAnyOccurrence, Outcome::SettingsNotLoaded,
     Stored::Preset},
    // Turning the default key into a passphrase allocates from the client library.
    {Phase::StartUpWithoutKey, "WlanAllocateMemory", kAnyOccurrence, Outcome::SettingsNotLoaded,
     Stored::Preset},
    {Phase::StartUp, "Wlan", kAnyOccurrence, Outcome::WifiManagerFails, Stored::Preset},
    {Phase::StartUpWithoutKey, "Wlan", kAnyOccurrence, Outcome::WifiManagerFails, Stored::Preset},
    // The first interface asked for is the enumerator's; the others, and the reads after them, concern one
    // connection each, which alone is left out.
    {Phase::StartUp, "QueryInterface", 0, Outcome::IcsManagerFails, Stored::Preset},
    {Phase::StartUpWithoutKey, "QueryInterface", 0, Outcome::IcsManagerFails, Stored::DefaultKey},
    {Phase::StartUp, "QueryInterface", kAnyOccurrence, Outcome::ConnectionLeftOut, Stored::Preset},
    {Phase::StartUpWithoutKey, "QueryInterface", kAnyOccurrence, Outcome::ConnectionLeftOut,
     Stored::DefaultKey},
    {Phase::StartUp, "GetProperties", kAnyOccurrence, Outcome::ConnectionLeftOut, Stored::Preset},
    {Phase::StartUpWithoutKey, "GetProperties", kAnyOccurrence, Outcome::ConnectionLeftOut,
     Stored::DefaultKey},
    {Phase::StartUp, "get_INetSharingConfigurationForINetConnection", kAnyOccurrence,
     Outcome::ConnectionLeftOut, Stored::Preset},
    {Phase::StartUpWithoutKey, "get_INetSharingConfigurationForINetConnection", kAnyOccurrence,
     Outcome::ConnectionLeftOut, Stored::DefaultKey},
    {Phase::StartUp, "get_SharingEnabled", kAnyOccurrence, Outcome::ConnectionLeftOut, Stored::Preset},
    {Phase::StartUpWithoutKey, "get_SharingEnabled", kAnyOccurrence, Outcome::ConnectionLeftOut,
     Stored::DefaultKey},
    {Phase::StartUp, nullptr, kAnyOccurrence, Outcome::IcsManagerFails, Stored::Preset},
    {Phase::StartUpWithoutKey, nullptr, kAnyOccurrence, Outcome::IcsManagerFails, Stored::DefaultKey},

    // Start on a newer version: write, re-create the sharing manager, start, then share. A failed share is
    // tried once more after a refresh, so one failing sharing call is overcome; so is a connection that the
    // re-created manager could not read. A manager that cannot be re-created is a failed share.
    {Phase::Start, "WlanHostedNetworkSetProperty", kAnyOccurrence, Outcome::StartFails, Stored::Preset},
    {Phase::Start, "WlanAllocateMemory", kAnyOccurrence, Outcome::StartFails, Stored::NameAndLimit},
    {Phase::Start, "WlanHostedNetworkSetSecondaryKey", kAnyOccurrence, Outcome::StartFails,
     Stored::NameAndLimit},
    {Phase::Start, "WlanHostedNetworkStartUsing", kAnyOccurrence, Outcome::StartFails, Stored::All},
    {Phase::Start, "LoadLibraryW", kAnyOccurrence, Outcome::ShareFailsLoading, Stored::All},
    {Phase::Start, "GetProcAddress", kAnyOccurrence, Outcome::ShareFailsLoading, Stored::All},
    {Phase::Start, "CoInitializeEx", kAnyOccurrence, Outcome::ShareFails, Stored::All},
    {Phase::Start, "CoCreateInstance", kAnyOccurrence, Outcome::ShareFails, Stored::All},
    {Phase::Start, "get_SharingInstalled", kAnyOccurrence, Outcome::ShareFails, Stored::All},
    {Phase::Start, "get_EnumEveryConnection", kAnyOccurrence, Outcome::ShareFails, Stored::All},
    {Phase::Start, "get__NewEnum", kAnyOccurrence, Outcome::ShareFails, Stored::All},
    {Phase::Start, "QueryInterface", 0, Outcome::ShareFails, Stored::All},
    {Phase::Start, "Next", kAnyOccurrence, Outcome::ShareFails, Stored::All},
    {Phase::Start, "Reset", kAnyOccurrence, Outcome::ShareFails, Stored::All},
    {Phase::Start, nullptr, kAnyOccurrence, Outcome::Unaffected, Stored::All},

    // Start on an older version: write, share, then start; a failed start takes the sharing back.
    {Phase::StartOnOlderWindows, "WlanHostedNetworkSetProperty", kAnyOccurrence, Outcome::StartFails,
     Stored::Preset},
    {Phase::StartOnOlderWindows, "WlanAllocateMemory", kAnyOccurrence, Outcome::StartFails,
     Stored::NameAndLimit},
    {Phase::StartOnOlderWindows, "WlanHostedNetworkSetSecondaryKey", kAnyOccurrence, Outcome::StartFails,
     Stored::NameAndLimit},
    // The sharing set up before the start is taken back, and the window no longer counts it as its own.
    {Phase::StartOnOlderWindows, "WlanHostedNetworkStartUsing", kAnyOccurrence,
     Outcome::StartFailsAfterSharing, Stored::All},
    {Phase::StartOnOlderWindows, nullptr, kAnyOccurrence, Outcome::Unaffected, Stored::All},

    // A failure that lasts defeats the retry of a share, after the refresh it makes fails the same way.
    // The sharing manager reads the sharing of each of its three shareable connections when it is created,
    // before a share three to save it, two to see whether the pair is already shared, three to switch all
    // off and one for the public side; then one after enabling the public side and one before enabling the
    // private side. From the last two on, the public side is shared and can no longer be read back to undo.
    {Phase::StartLasting, "WlanHostedNetworkSetProperty", kAnyOccurrence, Outcome::StartFails,
     Stored::Preset},
    {Phase::StartLasting, "WlanAllocateMemory", kAnyOccurrence, Outcome::StartFails, Stored::NameAndLimit},
    {Phase::StartLasting, "WlanHostedNetworkSetSecondaryKey", kAnyOccurrence, Outcome::StartFails,
     Stored::NameAndLimit},
    {Phase::StartLasting, "WlanHostedNetworkStartUsing", kAnyOccurrence, Outcome::StartFails, Stored::All},
    // While the manager is created again, a lasting failure of one connection's reads leaves it out there
    // and in the share's refresh; without their properties the source or the hotspot's adapter is no longer
    // recognised at all. (A lasting failure of the interface queries fails the refresh's enumerator.)
    {Phase::StartLasting, "GetProperties", kAnyOccurrence, Outcome::ShareFailsUnrecognised, Stored::All},
    {Phase::StartLasting, "get_SharingEnabled", 12, Outcome::ShareFailsLeavingSharing, Stored::All},
    {Phase::StartLasting, "get_SharingEnabled", 13, Outcome::ShareFailsLeavingSharing, Stored::All},
    {Phase::StartLasting, "get_SharingEnabled", 14, Outcome::Unaffected, Stored::All},
    {Phase::StartLasting, "get_SharingEnabled", kAnyOccurrence, Outcome::ShareFails, Stored::All},
    {Phase::StartLasting, "EnableSharing", kAnyOccurrence, Outcome::ShareFails, Stored::All},
    {Phase::StartLasting, "WlanHostedNetworkQueryStatus", kAnyOccurrence, Outcome::Unaffected, Stored::All},
    // The start reads what the service holds before it compares; what cannot be read is written anyway.
    {Phase::StartLasting, "WlanHostedNetworkQueryProperty", kAnyOccurrence, Outcome::Unaffected, Stored::All},
    {Phase::StartLasting, "WlanHostedNetworkQuerySecondaryKey", kAnyOccurrence, Outcome::Unaffected,
     Stored::All},
    {Phase::StartLasting, "get_SharingConnectionType", kAnyOccurrence, Outcome::Unaffected, Stored::All},
    // The rest are made only while the sharing manager is created again.
    {Phase::StartLasting, "LoadLibraryW", kAnyOccurrence, Outcome::ShareFailsLoading, Stored::All},
    {Phase::StartLasting, "GetProcAddress", kAnyOccurrence, Outcome::ShareFailsLoading, Stored::All},
    {Phase::StartLasting, nullptr, kAnyOccurrence, Outcome::ShareFails, Stored::All},

    {Phase::StartOnOlderWindowsLasting, "WlanHostedNetworkSetProperty", kAnyOccurrence, Outcome::StartFails,
     Stored::Preset},
    {Phase::StartOnOlderWindowsLasting, "WlanAllocateMemory", kAnyOccurrence, Outcome::StartFails,
     Stored::NameAndLimit},
    {Phase::StartOnOlderWindowsLasting, "WlanHostedNetworkSetSecondaryKey", kAnyOccurrence,
     Outcome::StartFails, Stored::NameAndLimit},
    {Phase::StartOnOlderWindowsLasting, "WlanHostedNetworkStartUsing", kAnyOccurrence,
     Outcome::StartFailsAfterSharing, Stored::All},
    {Phase::StartOnOlderWindowsLasting, "get_SharingEnabled", 9, Outcome::ShareFailsLeavingSharing,
     Stored::All},
    {Phase::StartOnOlderWindowsLasting, "get_SharingEnabled", 10, Outcome::ShareFailsLeavingSharing,
     Stored::All},
    {Phase::StartOnOlderWindowsLasting, "get_SharingEnabled", 11, Outcome::Unaffected, Stored::All},
    {Phase::StartOnOlderWindowsLasting, "get_SharingEnabled", kAnyOccurrence, Outcome::ShareFails,
     Stored::All},
    {Phase::StartOnOlderWindowsLasting, "EnableSharing", kAnyOccurrence, Outcome::ShareFails, Stored::All},
    {Phase::StartOnOlderWindowsLasting, nullptr, kAnyOccurrence, Outcome::Unaffected, Stored::All},

    // Stop after sharing: sharing off, then the forced stop. A sharing call that fails once is overcome: the
    // failure is logged, and the sharing is switched off again once the network has stopped.
    {Phase::Stop, "WlanHostedNetworkForceStop", kAnyOccurrence, Outcome::StopFails, Stored::Preset},
    {Phase::Stop, nullptr, kAnyOccurrence, Outcome::Unaffected, Stored::Preset},

    // A refresh's own result is not looked at: the sources are those that could be read, and a connection
    // that alone cannot be read is named.
    {Phase::Refresh, "QueryInterface", 0, Outcome::SourcesShrink, Stored::Preset},
    {Phase::Refresh, "QueryInterface", kAnyOccurrence, Outcome::SourcesLeftOut, Stored::Preset},
    {Phase::Refresh, "GetProperties", kAnyOccurrence, Outcome::SourcesLeftOut, Stored::Preset},
    {Phase::Refresh, "get_INetSharingConfigurationForINetConnection", kAnyOccurrence, Outcome::SourcesLeftOut,
     Stored::Preset},
    {Phase::Refresh, "get_SharingEnabled", kAnyOccurrence, Outcome::SourcesLeftOut, Stored::Preset},
    {Phase::Refresh, nullptr, kAnyOccurrence, Outcome::SourcesShrink, Stored::Preset},
    {Phase::Close, nullptr, kAnyOccurrence, Outcome::Unaffected, Stored::Preset},
};

const Expectation* ExpectationFor(Phase phase, const std::string& call, int occurrence) {
    for (const Expectation& e : kExpectations) {
        // A call of "Wlan" stands for every wireless-service call.
        const bool callMatches = e.call == nullptr || call == e.call ||
                                 (std::strcmp(e.call, "Wlan") == 0 && call.rfind("Wlan", 0) == 0);
        if (e.phase == phase && callMatches &&
            (e.occurrence == kAnyOccurrence || e.occurrence == occurrence)) {
            return &e;
        }
    }
    return nullptr;
}

struct Settings {
    WString name;
    DWORD limit = 0;
    WString key;
    bool operator==(const Settings&) const = default;
};

void PrintTo(const Settings& settings, std::ostream* out) {
    *out << '"' << os::Utf16ToUtf8(settings.name) << "\" limit " << settings.limit << " key \""
         << os::Utf16ToUtf8(settings.key) << '"';
}

// What one run of a phase left behind.
struct Observed {
    std::vector<std::string> calls;
    bool faultTaken = false;
    std::vector<WString> boxes;
    std::vector<WString> lines;
    std::vector<WString> commands;
    bool sinkAttached = false;
    bool started = false;
    bool controlsFollowState = false;
    bool icsActive = false;
    WString nameField;
    WString keyField;
    std::vector<WString> sources;
    std::vector<WString> sourcesAfterAnotherRefresh; // refresh: the recovery
    bool icsActiveAfterRefresh = false;              // refresh while sharing: before the stop
    int rows = 0;
    bool serviceActive = false;
    Settings stored;
    std::map<std::string, SharingSide> sides;
    int liveSharingObjects = 0;
    int livePropertiesBlocks = 0;
};

WString Text(CWnd& control) {
    CString text;
    control.GetWindowText(text);
    return text;
}

std::vector<WString> Sources(HotspotDlg& window) {
    std::vector<WString> items;
    for (int item = 0; item < window.m_ComboSource.GetCount(); ++item) {
        CString text;
        window.m_ComboSource.GetLBText(item, text);
        items.push_back(text);
    }
    return items;
}

bool Contains(const std::vector<WString>& lines, const WCHAR* line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// True when `part` keeps the order of `whole` and has nothing else.
bool IsOrderedSubset(const std::vector<WString>& part, const std::vector<WString>& whole) {
    auto it = whole.begin();
    for (const WString& item : part) {
        it = std::find(it, whole.end(), item);
        if (it == whole.end()) {
            return false;
        }
        ++it;
    }
    return true;
}

class FaultSweepTest : public HotspotTest {
protected:
    // A key the sweep can name; a generated one is covered with its own failures elsewhere.
    ScopedEnv m_defaultKey{"PONDWICK_DEFAULT_KEY", std::string("SoftApDefault98760")};

    void SetUp() override {
        HotspotTest::SetUp();
        wlansvc::SetBackendForTesting(&m_recordingWlan);
        sharing::SetSharingBackend(std::make_unique<RecordingSharingBackend>(
            sharing::CreateDefaultSharingBackend(), m_recorder, kSharingFailure));
    }
    void TearDown() override {
        m_recorder.Stop();
        HotspotTest::TearDown();
        sharing::SetSharingBackend(nullptr);
    }

    // Runs the phase cleanly, checks that, then runs it once for every call it made with that call failing.
    void Sweep(Phase phase);
    // One run on a fresh machine and a fresh window.
    Observed Run(Phase phase, const std::optional<PlannedFault>& fault);
    void Expect(Phase phase, Outcome outcome, Stored stored, const Observed& seen);

private:
    void PrepareMachine(Phase phase);
    // Brings the window to where the phase begins.
    void Prepare(Phase phase, HotspotDlg& window);
    void Act(Phase phase, HotspotDlg& window);
    // Lets the window handle what the service reported until it shows the network as the service has it.
    void Settle(HotspotDlg& window);
    void ObserveWindow(Phase phase, HotspotDlg& window, Observed& seen);
    void ObserveMachine(Observed& seen);
    // Waits until every resolver started so far has ended; the activity lines so far, which are forgotten.
    std::vector<WString> TakeLines();
    Settings StoredSettings();
    bool ServiceActive();
    DWORD PeerCount();

    CallRecorder m_recorder;
    RecordingWlanBackend m_recordingWlan{m_backend, m_recorder, kWlanFailure};
};

void FaultSweepTest::Sweep(Phase phase) {
    SCOPED_TRACE(PhaseName(phase));
    const Observed clean = Run(phase, std::nullopt);
    const Stored cleanStored = phase == Phase::StartUpWithoutKey ? Stored::DefaultKey
                               : Steps(phase) == Phase::Start || Steps(phase) == Phase::StartOnOlderWindows
                                   ? Stored::All
                                   : Stored::Preset;
    {
        SCOPED_TRACE("without a failure");
        Expect(phase, Outcome::Unaffected, cleanStored, clean);
    }

    std::map<std::string, int> occurrences;
    for (const std::string& call : clean.calls) {
        const int occurrence = occurrences[call]++;
        SCOPED_TRACE(call + " #" + std::to_string(occurrence));
        const Expectation* expectation = ExpectationFor(phase, call, occurrence);
        ASSERT_NE(expectation, nullptr) << "no expected outcome";
        const Observed seen = Run(phase, PlannedFault{call, occurrence, IsLasting(phase)});
        EXPECT_TRUE(seen.faultTaken) << "the call was not made again";
        Expect(phase, expectation->outcome, expectation->stored, seen);
        if (HasFatalFailure()) {
            return;
        }
    }
}

Observed FaultSweepTest::Run(Phase lastingOrNot, const std::optional<PlannedFault>& fault) {
    const Phase phase = Steps(lastingOrNot);
    Observed seen;
    PrepareMachine(phase);
    if (HasFatalFailure()) {
        return seen;
    }
    m_boxes.clear();
    TakeLines();

    const bool duringStartUp = phase == Phase::StartUp || phase == Phase::StartUpWithoutKey;
    auto window = std::make_unique<HotspotDlg>();
    if (duringStartUp) {
        m_recorder.Start(fault);
    }
    ui::test::RunModal(*window, [&] {
        if (duringStartUp) {
            m_recorder.Stop();
        } else {
            Prepare(phase, *window);
            m_recorder.Start(fault);
            if (phase == Phase::Close) {
                Act(phase, *window);
            } else {
                // What the action sets off in the service reaches the window only after it: the window
                // must not rely on having heard of it already.
                m_recordingWlan.HoldNotifications();
                Act(phase, *window);
                m_recordingWlan.ReleaseNotifications();
            }
        }
        if (phase != Phase::Close) {
            m_recorder.Stop();
            Settle(*window);
            ObserveWindow(phase, *window, seen);
        }
    });
    seen.commands = window->commands;
    // The window's end belongs to the close phase.
    window.reset();
    m_recorder.Stop();

    seen.calls = m_recorder.Calls();
    seen.faultTaken = m_recorder.FaultTaken();
    seen.boxes = BoxTexts();
    seen.lines = TakeLines();
    ObserveMachine(seen);
    return seen;
}

void FaultSweepTest::PrepareMachine(Phase phase) {
    m_recorder.Stop();
    ASSERT_EQ(m_service.Reset(), 0u);
    WriteMachine(sim::FreshMachine().connections);
    if (phase == Phase::StartOnOlderWindows) {
        SetMachine(true, 6, 1);
    } else {
        SetMachine(true, 10, 0);
    }
    if (phase == Phase::StartUpWithoutKey) {
        CWlanHostedNetwork manager;
        ASSERT_EQ(manager.Open(), S_OK);
        ASSERT_EQ(manager.ApplyConnectionSettings(TEXT("Cafe"), 5), S_OK);
    } else {
        PresetService(TEXT("Cafe"), 5, TEXT("first-secret"));
    }
}

void FaultSweepTest::Prepare(Phase phase, HotspotDlg& window) {
    switch (phase) {
    case Phase::Start:
    case Phase::StartOnOlderWindows:
        ui::test::TypeText(window.m_EditSsid, TEXT("Bakery"));
        ui::test::TypeText(window.m_EditKey, TEXT("second-secret"));
        ui::test::TypeText(window.m_EditMaxClients, TEXT("7"));
        break;
    case Phase::Stop:
        ui::test::ClickButton(window.m_BtnStart);
        Settle(window);
        ASSERT_TRUE(window.m_bIcsActive);
        // A client whose device and resolver the stop must let go.
        ASSERT_EQ(m_service.Join(kClientMac, "192.168.137.11", "alder-phone"), 0u);
        Settle(window);
        break;
    case Phase::Close:
        ui::test::ClickButton(window.m_BtnStart);
        Settle(window);
        ASSERT_TRUE(window.m_bIcsActive);
        break;
    default:
        break;
    }
}

void FaultSweepTest::Act(Phase phase, HotspotDlg& window) {
    switch (phase) {
    case Phase::Start:
    case Phase::StartOnOlderWindows:
        ui::test::ClickButton(window.m_BtnStart);
        break;
    case Phase::Stop:
        ui::test::ClickButton(window.m_BtnStop);
        break;
    case Phase::Refresh:
        ui::test::ClickButton(window.m_BtnRefresh);
        break;
    case Phase::Close:
        window.SendMessage(WM_CLOSE);
        break;
    default:
        break;
    }
}

void FaultSweepTest::Settle(HotspotDlg& window) {
    if (window.m_pNotificationSink == nullptr) {
        return; // nothing reaches a window without a sink
    }
    WaitFor([&] {
        return Text(window.m_StaticOnOff) == (ServiceActive() ? TEXT("ON") : TEXT("OFF")) &&
               window.m_ListClients.GetItemCount() == static_cast<int>(PeerCount());
    });
}

void FaultSweepTest::ObserveWindow(Phase phase, HotspotDlg& window, Observed& seen) {
    seen.sinkAttached = window.m_pNotificationSink != nullptr;
    seen.started = window.m_bHostedNetworkStarted;
    seen.controlsFollowState = window.m_BtnStart.IsWindowEnabled() == !seen.started &&
                               window.m_BtnStop.IsWindowEnabled() == seen.started &&
                               window.m_EditSsid.IsWindowEnabled() == !seen.started;
    seen.icsActive = window.m_bIcsActive;
    seen.nameField = Text(window.m_EditSsid);
    seen.keyField = Text(window.m_EditKey);
    seen.sources = Sources(window);
    seen.rows = window.m_ListClients.GetItemCount();
    if (phase == Phase::Refresh) {
        ui::test::ClickButton(window.m_BtnRefresh);
        seen.sourcesAfterAnotherRefresh = Sources(window);
    }
}

void FaultSweepTest::ObserveMachine(Observed& seen) {
    seen.serviceActive = ServiceActive();
    seen.stored = StoredSettings();
    for (const sim::SimConnection& connection : ReadMachine().connections) {
        seen.sides[connection.name] = connection.sharing;
    }
    seen.liveSharingObjects = sharing::LiveObjectCount();
    seen.livePropertiesBlocks = sharing::LivePropertiesBlockCount();
}

std::vector<WString> FaultSweepTest::TakeLines() {
    constexpr char kResolverEnd[] = "CWlanDevice::ArpProc finished";
    constexpr char kJoined[] = "joined the hosted network";
    auto count = [this](const char* piece) {
        return std::count_if(m_debugLines.begin(), m_debugLines.end(),
                             [&](const std::string& line) { return line.find(piece) != std::string::npos; });
    };
    {
        std::unique_lock lock(m_logMutex);
        const bool ended = m_logChanged.wait_for(lock, std::chrono::seconds(30),
                                                 [&] { return count(kResolverEnd) >= count(kJoined); });
        EXPECT_TRUE(ended) << "a resolver did not end";
    }
    std::vector<WString> lines = Lines();
    std::lock_guard lock(m_logMutex);
    m_debugLines.clear();
    return lines;
}

Settings FaultSweepTest::StoredSettings() {
    Settings settings;
    std::vector<BYTE> data;
    DWORD valueType = 0;
    EXPECT_EQ(m_service.QueryProperty(wlan_hosted_network_opcode_connection_settings, data, valueType), 0u);
    WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS connection{};
    if (data.size() == sizeof connection) {
        std::memcpy(&connection, data.data(), sizeof connection);
        const DOT11_SSID& ssid = connection.hostedNetworkSSID;
        settings.name.assign(ssid.ucSSID, ssid.ucSSID + std::min<ULONG>(ssid.uSSIDLength, 32));
        settings.limit = connection.dwMaxNumberOfPeers;
    }
    wlansvc::SecondaryKey key;
    EXPECT_EQ(m_service.QuerySecondaryKey(key), 0u);
    if (!key.data.empty()) {
        settings.key.assign(key.data.begin(), key.data.end() - 1);
    }
    return settings;
}

bool FaultSweepTest::ServiceActive() {
    wlansvc::ServiceStatus status;
    return m_service.QueryStatus(status) == 0 && status.state == wlan_hosted_network_active;
}

DWORD FaultSweepTest::PeerCount() {
    wlansvc::ServiceStatus status;
    return m_service.QueryStatus(status) == 0 ? static_cast<DWORD>(status.peers.size()) : 0;
}

void FaultSweepTest::Expect(Phase phase, Outcome outcome, Stored stored, const Observed& seen) {
    const std::vector<WString>& lines = seen.lines;
    const std::vector<WString> allSources = {TEXT("Ethernet"), TEXT("Ethernet 2")};
    const bool sharingOff = std::all_of(seen.sides.begin(), seen.sides.end(),
                                        [](const auto& side) { return side.second == SharingSide::Off; });
    const bool startUp = phase == Phase::StartUp || phase == Phase::StartUpWithoutKey;

    // Whatever failed: nothing kept, and the controls show the hotspot as it is.
    EXPECT_EQ(seen.liveSharingObjects, 0);
    EXPECT_EQ(seen.livePropertiesBlocks, 0);
    if (!startUp && phase != Phase::Close) {
        EXPECT_TRUE(seen.controlsFollowState);
        EXPECT_EQ(seen.started, seen.serviceActive);
    }

    // The service holds what the last successful write put there.
    const WString presetKey = phase == Phase::StartUpWithoutKey ? TEXT("") : TEXT("first-secret");
    switch (stored) {
    case Stored::Preset:
        EXPECT_EQ(seen.stored, (Settings{TEXT("Cafe"), 5, presetKey}));
        break;
    case Stored::DefaultKey:
        EXPECT_EQ(seen.stored, (Settings{TEXT("Cafe"), 5, kDefaultKey}));
        break;
    case Stored::NameAndLimit:
        EXPECT_EQ(seen.stored, (Settings{TEXT("Bakery"), 7, TEXT("first-secret")}));
        break;
    case Stored::All:
        EXPECT_EQ(seen.stored, (Settings{TEXT("Bakery"), 7, TEXT("second-secret")}));
        break;
    }

    switch (outcome) {
    case Outcome::Unaffected:
        EXPECT_TRUE(seen.boxes.empty());
        if (startUp) {
            EXPECT_TRUE(Contains(lines, kIcsInitialized));
            EXPECT_TRUE(Contains(lines, kWifiInitialized));
            EXPECT_TRUE(seen.sinkAttached);
            EXPECT_EQ(seen.nameField, TEXT("Cafe"));
            EXPECT_EQ(seen.keyField, phase == Phase::StartUp ? TEXT("first-secret") : kDefaultKey);
            EXPECT_EQ(seen.sources, allSources);
        } else if (Steps(phase) == Phase::Start || Steps(phase) == Phase::StartOnOlderWindows) {
            EXPECT_TRUE(seen.started);
            EXPECT_TRUE(seen.icsActive);
            EXPECT_TRUE(Contains(lines, kIcsEnabled));
            EXPECT_EQ(seen.sides.at("Ethernet"), SharingSide::Public);
            EXPECT_EQ(seen.sides.at(kHostedName), SharingSide::Private);
        } else if (phase == Phase::Stop) {
            EXPECT_FALSE(seen.started);
            EXPECT_EQ(seen.rows, 0);
            EXPECT_TRUE(Contains(lines, kIcsDisabled));
            EXPECT_TRUE(Contains(lines, kStopped));
            EXPECT_TRUE(sharingOff);
        } else if (phase == Phase::Refresh) {
            EXPECT_EQ(seen.sources, allSources);
        } else if (phase == Phase::Close) {
            ASSERT_FALSE(seen.commands.empty());
            EXPECT_EQ(seen.commands.back(), TEXT("netsh wlan set hostednetwork mode=disallow"));
        }
        break;
    case Outcome::IcsManagerFails:
        EXPECT_TRUE(seen.boxes.empty());
        EXPECT_TRUE(Contains(lines, kIcsFailed));
        EXPECT_TRUE(Contains(lines, kWifiInitialized));
        EXPECT_TRUE(seen.sinkAttached);
        EXPECT_EQ(seen.nameField, TEXT("Cafe"));
        EXPECT_TRUE(seen.sources.empty());
        break;
    case Outcome::ConnectionLeftOut:
        ASSERT_EQ(seen.boxes.size(), 1u);
        EXPECT_EQ(seen.boxes[0].rfind(kLeftOutHeading, 0), 0u);
        EXPECT_TRUE(Contains(lines, kIcsInitialized));
        EXPECT_TRUE(Contains(lines, kWifiInitialized));
        EXPECT_TRUE(seen.sinkAttached);
        EXPECT_EQ(seen.nameField, TEXT("Cafe"));
        EXPECT_TRUE(IsOrderedSubset(seen.sources, allSources));
        break;
    case Outcome::WifiManagerFails:
        // The one box that tells why the hotspot cannot be used.
        ASSERT_EQ(seen.boxes.size(), 1u);
        EXPECT_TRUE(seen.boxes[0].ends_with(TEXT("Error code 8007001f."))) << os::Utf16ToUtf8(seen.boxes[0]);
        EXPECT_TRUE(Contains(lines, kIcsInitialized));
        EXPECT_TRUE(Contains(lines, kWifiFailed));
        EXPECT_FALSE(seen.sinkAttached);
        EXPECT_EQ(seen.nameField, TEXT(""));
        break;
    case Outcome::SettingsNotLoaded:
        EXPECT_TRUE(seen.boxes.empty());
        EXPECT_TRUE(Contains(lines, kWifiInitialized));
        EXPECT_TRUE(seen.sinkAttached);
        EXPECT_EQ(seen.nameField, TEXT(""));
        EXPECT_EQ(seen.keyField, TEXT(""));
        break;
    case Outcome::StartFails:
    case Outcome::StartFailsAfterSharing:
        EXPECT_EQ(seen.boxes, std::vector<WString>{kStartFailed});
        EXPECT_FALSE(seen.started);
        EXPECT_FALSE(seen.icsActive);
        EXPECT_EQ(Contains(lines, kIcsEnabled), outcome == Outcome::StartFailsAfterSharing);
        EXPECT_TRUE(sharingOff);
        break;
    case Outcome::StartsWithoutSharing:
        EXPECT_TRUE(seen.boxes.empty());
        EXPECT_TRUE(seen.started);
        EXPECT_FALSE(seen.icsActive);
        EXPECT_FALSE(Contains(lines, kIcsEnabled));
        EXPECT_TRUE(sharingOff);
        break;
    case Outcome::ShareFailsUnrecognised:
    case Outcome::ShareFailsLoading:
        if (outcome == Outcome::ShareFailsUnrecognised) {
            EXPECT_EQ(seen.boxes, (std::vector<WString>{kShareFailedUnrecognised, kStartFailedUnrecognised}));
            EXPECT_TRUE(Contains(lines, kShareFailedUnrecognised));
        } else {
            EXPECT_EQ(seen.boxes, (std::vector<WString>{kShareFailedLoading, kStartFailedLoading}));
            EXPECT_TRUE(Contains(lines, kShareFailedLoading));
        }
        EXPECT_TRUE(seen.started);
        EXPECT_FALSE(seen.icsActive);
        EXPECT_TRUE(sharingOff);
        break;
    case Outcome::ShareFails:
    case Outcome::ShareFailsLeavingSharing:
        EXPECT_EQ(seen.boxes, (std::vector<WString>{kShareFailed, kStartFailedInSharing}));
        EXPECT_TRUE(Contains(lines, kShareFailed));
        EXPECT_EQ(seen.started, Steps(phase) == Phase::Start);
        EXPECT_FALSE(seen.icsActive);
        if (outcome == Outcome::ShareFails) {
            EXPECT_TRUE(sharingOff);
        } else {
            EXPECT_EQ(seen.sides.at("Ethernet"), SharingSide::Public);
        }
        break;
    case Outcome::StopFails:
        EXPECT_EQ(seen.boxes, std::vector<WString>{kStopFailed});
        EXPECT_TRUE(seen.started);
        EXPECT_TRUE(Contains(lines, kIcsDisabled));
        EXPECT_FALSE(Contains(lines, kStopped));
        EXPECT_TRUE(sharingOff);
        break;
    case Outcome::SourcesShrink:
    case Outcome::SourcesLeftOut:
        if (outcome == Outcome::SourcesShrink) {
            EXPECT_TRUE(seen.boxes.empty());
        } else {
            ASSERT_EQ(seen.boxes.size(), 1u);
            EXPECT_EQ(seen.boxes[0].rfind(kLeftOutHeading, 0), 0u);
        }
        EXPECT_TRUE(IsOrderedSubset(seen.sources, allSources));
        EXPECT_EQ(seen.sourcesAfterAnotherRefresh, allSources);
        break;
    }
}

TEST_F(FaultSweepTest, StartUp) {
    Sweep(Phase::StartUp);
}

TEST_F(FaultSweepTest, StartUpInstallingTheDefaultKey) {
    Sweep(Phase::StartUpWithoutKey);
}

TEST_F(FaultSweepTest, Start) {
    Sweep(Phase::Start);
}

TEST_F(FaultSweepTest, StartOnAnOlderVersion) {
    Sweep(Phase::StartOnOlderWindows);
}

TEST_F(FaultSweepTest, StartWithFailuresThatLast) {
    Sweep(Phase::StartLasting);
}

TEST_F(FaultSweepTest, StartOnAnOlderVersionWithFailuresThatLast) {
    Sweep(Phase::StartOnOlderWindowsLasting);
}

TEST_F(FaultSweepTest, StopWithSharingAndAClient) {
    Sweep(Phase::Stop);
}

TEST_F(FaultSweepTest, Refresh) {
    Sweep(Phase::Refresh);
}

TEST_F(FaultSweepTest, CloseWhileStarted) {
    Sweep(Phase::Close);
}

} // namespace
} // namespace pondwick::test
