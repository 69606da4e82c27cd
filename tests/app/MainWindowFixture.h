// Runs the real main window offscreen and records the modal boxes it opens.
#pragma once

#include "SimMachine.h"
#include "app/PondwickDlg.h"
#include "platform/ui/message_box.h"
#include "platform/ui/testing.h"
#include "platform/wlansvc/backend.h"
#include "res/Resources.h"
#include "sim/wlan/InProcessBackend.h"
#include "sim/wlan/WlanService.h"
#include "support/BoxRecorder.h"
#include "support/TestEnvironment.h"

#include <vector>

#include <gtest/gtest.h>

// Opens the window's protected state to the tests.
class TestPondwickDlg : public CPondwickDlg {
public:
    using CPondwickDlg::m_bHostedNetworkStarted;
    using CPondwickDlg::m_bIcsPolicyAllowed;
    using CPondwickDlg::m_bIcsUsable;
    using CPondwickDlg::m_bIsAdmin;
    using CPondwickDlg::m_BtnRefresh;
    using CPondwickDlg::m_BtnStart;
    using CPondwickDlg::m_ComboSource;
    using CPondwickDlg::m_EditKey;
    using CPondwickDlg::m_EditMaxClients;
    using CPondwickDlg::m_EditSsid;
    using CPondwickDlg::m_hIcon;
    using CPondwickDlg::m_LinkShowPassword;
    using CPondwickDlg::m_ListClients;
    using CPondwickDlg::m_nMaxClients;
    using CPondwickDlg::m_SpinMaxClients;
    using CPondwickDlg::m_StaticOnOff;
    using CPondwickDlg::m_StaticStatus;
    using CPondwickDlg::OnQueryDragIcon;

protected:
    // The window's console tools would reach the machine's own service; these tests need none.
    void RunConsoleTool(LPCWSTR) override {}
};

// The window loads its icon when constructed, so the toolkit and resources come first.
struct ToolkitStarted {
    ToolkitStarted() { pondwick::ui::test::StartToolkit(pondwick::res::Module()); }
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A machine of the test's own: a wireless service in the process, sharing in a private folder, and a
        // policy store that holds nothing (m_settings).
        pondwick::wlansvc::SetBackendForTesting(&m_backend);
        // The limit the window shows at start is the service's.
        CWlanHostedNetwork manager;
        ASSERT_EQ(manager.Open(), S_OK);
        ASSERT_EQ(manager.ApplyConnectionSettings(TEXT("PondwickHotspot"), 5), S_OK);
    }
    void TearDown() override { pondwick::wlansvc::SetBackendForTesting(nullptr); }

    // Runs `body` inside the window's modal loop; the window closes afterwards. A window that never opens
    // fails the test rather than passing it unchecked.
    void WithWindow(const std::function<void()>& body) {
        bool ran = false;
        pondwick::ui::test::RunModal(dlg, [&] {
            ran = true;
            body();
        });
        EXPECT_TRUE(ran) << "the window did not open";
    }

    ToolkitStarted toolkit;
    pondwick::test::IsolatedSettings m_settings;
    // A key the tests can name; without one each run would show a key generated for its own folder.
    pondwick::test::ScopedEnv m_defaultKey{"PONDWICK_DEFAULT_KEY", std::string("SoftApDefault98760")};
    pondwick::test::TempSimDirectory m_simDir;
    pondwick::sim::WlanService m_service;
    pondwick::sim::InProcessBackend m_backend{m_service};
    TestPondwickDlg dlg;
    std::vector<UINT> dialogs;
    pondwick::test::BoxRecorder m_boxRecorder{[this](const pondwick::ui::ModalRequest& request) {
        dialogs.push_back(request.templateId);
        // Dialogs other than the one under test are answered at once, as a user pressing OK.
        return request.dialog != &dlg ? std::optional<INT_PTR>(IDOK) : std::nullopt;
    }};
    std::vector<pondwick::ui::ModalRequest>& boxes = m_boxRecorder.boxes;
};
