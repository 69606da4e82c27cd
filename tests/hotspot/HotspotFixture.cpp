/*
 * Defines the test window's overrides and the fixture's helpers around the simulated machine. The
 * window subclass records console commands, pauses and hosted-network event messages instead of
 * acting on them, so tests can check them on the window thread. SetUp points the wireless backend
 * at the in-process service and writes a fresh machine. TearDown destroys the window, waits until
 * the captured debug output shows as many resolver ends as joins, and only then clears the sharing
 * observer, call faults and backend. The query helpers read the window's controls, the simulated
 * machine's connections, or the captured debug lines under the log mutex.
 */
#include "HotspotFixture.h"

#include "platform/os/fault.h"
#include "platform/os/thread.h"
#include "platform/sharing/backend.h"
#include "platform/ui/wait_cursor.h"
#include "platform/wlansvc/backend.h"
#include "res/Resources.h"
#include "sim/common/SimMachine.h"
#include "wlan/WlanHostedNetwork.h"

#include <chrono>

namespace pondwick::test {

namespace {

// The resolver thread's end line and the station join line; TearDown weighs the count of one
// against the count of the other.
constexpr char kResolverEnd[] = "CWlanDevice::ArpProc finished";
constexpr char kJoined[] = "joined the hosted network";

// Counts lines that contain the piece, each line at most once; e.g. lines "a joined", "b", "c
// joined" with "joined" give 2.
int CountContaining(const std::vector<std::string>& lines, const char* piece) {
    int count = 0;
    for (const std::string& line : lines) {
        count += line.find(piece) != std::string::npos ? 1 : 0;
    }
    return count;
}

} // namespace

void HotspotDlg::RunConsoleTool(LPCWSTR commandLine) {
    commands.emplace_back(commandLine);
}

// onPause runs before the cursor depth is read and before any sleep, so a test can inspect or
// release state just as the window would block. A pause of exactly 1000 ms is recorded but never
// slept; every other length really sleeps.
void HotspotDlg::PauseWindowThread(DWORD milliseconds) {
    pauses.push_back(milliseconds);
    if (onPause) {
        onPause(milliseconds);
    }
    pauseWaitCursors.push_back(ui::WaitCursorDepth());
    if (milliseconds != 1000) {
        Sleep(milliseconds);
    }
}

// Counts each hosted-network event message before the real handler runs, so a test can tell how
// many drains a burst of queued notifications took.
LRESULT HotspotDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HOSTED_NETWORK_EVENT) {
        ++eventMessages;
    }
    return CPondwickDlg::WindowProc(message, wParam, lParam);
}

// As the fixture's first member, this runs before the member that constructs the window.
ToolkitStarted::ToolkitStarted() {
    ui::test::StartToolkit(res::Module());
}

void HotspotTest::SetUp() {
    // Set before any window runs, so the window's wireless calls reach m_service; the machine
    // starts fresh, as an administrator on version 10.0.
    wlansvc::SetBackendForTesting(&m_backend);
    WriteMachine(sim::FreshMachine().connections);
    SetMachine(true, 10, 0);
}

void HotspotTest::TearDown() {
    // The window goes first, so the resolvers it started are already told to end before the wait
    // below.
    m_pDlg.reset();
    // Every resolver the window started has been told to end; each reports its end once. The capture must
    // outlive them all.
    {
        std::unique_lock lock(m_logMutex);
        // Rechecked on each captured line for up to 30 seconds; e.g. three joins need three end
        // lines, and a window that saw no join passes at once (0 >= 0).
        const bool ended = m_logChanged.wait_for(lock, std::chrono::seconds(30), [this] {
            return CountContaining(m_debugLines, kResolverEnd) >= CountContaining(m_debugLines, kJoined);
        });
        EXPECT_TRUE(ended) << "a resolver did not end";
    }
    // Cleared only after the resolvers have ended, leaving the next test with no observer, no
    // armed faults and no test backend.
    sharing::SetCallObserver({});
    os::ClearCallFailures();
    wlansvc::SetBackendForTesting(nullptr);
}

void HotspotTest::SetMachine(bool administrator, unsigned long major, unsigned long minor) {
    sim::MachineSettings settings;
    settings.administrator = administrator;
    settings.majorVersion = major;
    settings.minorVersion = minor;
    std::string error;
    // An assertion here returns only from this helper, so the test body still runs after a failed
    // save.
    ASSERT_TRUE(sim::SaveMachineSettings(settings, &error)) << error;
}

void HotspotTest::SetPolicy(const std::string& storeText) {
    m_settings.WritePolicy(storeText);
}

void HotspotTest::PresetService(const WString& name, DWORD maxPeers, const WString& key) {
    // A manager separate from the window's, so the settings reach the service as an outside change
    // would; each step must return S_OK.
    CWlanHostedNetwork manager;
    ASSERT_EQ(manager.Open(), S_OK);
    ASSERT_EQ(manager.ApplyConnectionSettings(name, maxPeers), S_OK);
    ASSERT_EQ(manager.ApplyKey(key), S_OK);
}

void HotspotTest::PresetSharing(const std::string& publicName, const std::string& privateName) {
    sim::SharingState state = ReadMachine();
    // Connections matched by neither name keep their side, and the machine's faults are written
    // back unchanged.
    for (sim::SimConnection& connection : state.connections) {
        if (connection.name == publicName) {
            connection.sharing = sharing::SharingSide::Public;
        } else if (connection.name == privateName) {
            connection.sharing = sharing::SharingSide::Private;
        }
    }
    WriteMachine(state.connections, state.faults);
}

void HotspotTest::WithWindow(const std::function<void()>& body) {
    ui::test::RunModal(dlg, body);
}

void HotspotTest::WaitFor(const std::function<bool()>& done) {
    ASSERT_TRUE(ui::test::ProcessMessagesUntil(done)) << "the window never reached the expected state";
}

void HotspotTest::ClickStart() {
    ui::test::ClickButton(dlg.m_BtnStart);
}

void HotspotTest::ClickStop() {
    ui::test::ClickButton(dlg.m_BtnStop);
}

std::vector<WString> HotspotTest::BoxTexts() const {
    return m_boxRecorder.Texts();
}

std::vector<WString> HotspotTest::Lines() {
    // Resolver threads append lines concurrently, so the copy is made under the log mutex; lines
    // that ActivityLine rejects are skipped.
    std::lock_guard lock(m_logMutex);
    std::vector<WString> lines;
    for (const std::string& text : m_debugLines) {
        if (std::optional<WString> line = ActivityLine(text)) {
            lines.push_back(std::move(*line));
        }
    }
    return lines;
}

bool HotspotTest::Logged(const WString& line) {
    const std::vector<WString> lines = Lines();
    // A whole-line match, not a substring.
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

sharing::SharingSide HotspotTest::SideOf(const std::string& connectionName) const {
    for (const sim::SimConnection& connection : ReadMachine().connections) {
        if (connection.name == connectionName) {
            return connection.sharing;
        }
    }
    // An unknown name records a non-fatal failure and the test goes on with Off.
    ADD_FAILURE() << "no connection " << connectionName;
    return sharing::SharingSide::Off;
}

GUID HotspotTest::GuidOf(const std::string& connectionName) const {
    for (const sim::SimConnection& connection : ReadMachine().connections) {
        if (connection.name == connectionName) {
            return connection.guid;
        }
    }
    // As above, but an empty GUID is returned.
    ADD_FAILURE() << "no connection " << connectionName;
    return {};
}

std::vector<WString> HotspotTest::Rows(int column) const {
    std::vector<WString> rows;
    for (int row = 0; row < dlg.m_ListClients.GetItemCount(); ++row) {
        rows.push_back(dlg.m_ListClients.GetItemText(row, column));
    }
    return rows;
}

std::vector<WString> HotspotTest::SourceItems() const {
    std::vector<WString> items;
    for (int item = 0; item < dlg.m_ComboSource.GetCount(); ++item) {
        CString text;
        dlg.m_ComboSource.GetLBText(item, text);
        items.push_back(text);
    }
    return items;
}

WString HotspotTest::SelectedSource() const {
    CString text;
    // With no selection the index is negative and the text stays empty.
    if (const int selected = dlg.m_ComboSource.GetCurSel(); selected >= 0) {
        dlg.m_ComboSource.GetLBText(selected, text);
    }
    return text;
}

} // namespace pondwick::test
