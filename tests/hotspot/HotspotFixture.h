// The real main window offscreen over a simulated machine of its own: a wireless service hosted in the test
// process, a sharing machine, a machine configuration and a policy store, each in the test's own folders.
// Message boxes are answered and recorded, activity lines collected, and console tools only recorded.
#pragma once

#include "SimMachine.h"
#include "app/PondwickDlg.h"
#include "platform/ui/message_box.h"
#include "platform/ui/testing.h"
#include "sim/wlan/InProcessBackend.h"
#include "sim/wlan/WlanService.h"
#include "support/BoxRecorder.h"
#include "support/TestEnvironment.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace pondwick::test {

// Opens the window's protected state to the tests and replaces what it runs outside itself.
class HotspotDlg : public CPondwickDlg {
public:
    using CPondwickDlg::m_bHostedNetworkStarted;
    using CPondwickDlg::m_bIcsActive;
    using CPondwickDlg::m_bIcsUsable;
    using CPondwickDlg::m_BtnRefresh;
    using CPondwickDlg::m_BtnStart;
    using CPondwickDlg::m_BtnStop;
    using CPondwickDlg::m_ComboSource;
    using CPondwickDlg::m_Devices;
    using CPondwickDlg::m_EditKey;
    using CPondwickDlg::m_EditMaxClients;
    using CPondwickDlg::m_EditSsid;
    using CPondwickDlg::m_ListClients;
    using CPondwickDlg::m_pNotificationSink;
    using CPondwickDlg::m_SpinMaxClients;
    using CPondwickDlg::m_StaticOnOff;

    std::vector<WString> commands;      // window thread only
    std::vector<DWORD> pauses;          // window thread only
    std::vector<int> pauseWaitCursors;  // window thread only: wait cursors in force during each pause
    int eventMessages = 0;              // window thread only
    std::function<void(DWORD)> onPause; // window thread only: told of each pause before it happens

protected:
    void RunConsoleTool(LPCWSTR commandLine) override;
    // The pause after a success is only recorded; the waits for a resolver are real.
    void PauseWindowThread(DWORD milliseconds) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The window loads its icon when constructed, so the toolkit and resources come first.
struct ToolkitStarted {
    ToolkitStarted();
};

class HotspotTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // What the simulated machine tells the program about itself, and the sharing policy (empty: no store).
    void SetMachine(bool administrator, unsigned long major, unsigned long minor);
    void SetPolicy(const std::string& storeText);
    // Writes name, limit and key to the service through a manager of the test's own.
    void PresetService(const WString& name, DWORD maxPeers, const WString& key);
    // Sharing sides on the machine before the window opens, by connection name.
    void PresetSharing(const std::string& publicName, const std::string& privateName);

    // Runs `body` in the window's modal loop; the window is closed afterwards (Escape, no close command).
    void WithWindow(const std::function<void()>& body);
    // Handles the window's messages until `done` holds; fails the test when it never does.
    void WaitFor(const std::function<bool()>& done);
    void ClickStart();
    void ClickStop();

    std::vector<WString> BoxTexts() const;
    // Activity lines without their timestamp, in order.
    std::vector<WString> Lines();
    bool Logged(const WString& line);
    sharing::SharingSide SideOf(const std::string& connectionName) const;
    GUID GuidOf(const std::string& connectionName) const;
    std::vector<WString> Rows(int column) const;
    std::vector<WString> SourceItems() const;
    WString SelectedSource() const;

    ToolkitStarted m_toolkit;
    IsolatedSettings m_settings;
    TempSimDirectory m_simDir;
    sim::WlanService m_service;
    sim::InProcessBackend m_backend{m_service};
    std::unique_ptr<HotspotDlg> m_pDlg = std::make_unique<HotspotDlg>();
    HotspotDlg& dlg = *m_pDlg;
    BoxRecorder m_boxRecorder;
    std::vector<ui::ModalRequest>& m_boxes = m_boxRecorder.boxes;

    // Debug output arrives from resolver threads too.
    std::mutex m_logMutex;
    std::condition_variable m_logChanged;
    std::vector<std::string> m_debugLines; // guarded by m_logMutex
    DebugCapture m_capture{[this](std::string_view text) {
        std::lock_guard lock(m_logMutex);
        m_debugLines.emplace_back(text);
        m_logChanged.notify_all();
    }};
};

} // namespace pondwick::test
