// The window on this computer's machine when pondwick-hostd refuses the user for not being in its group: one
// box says so and how to join it, the wireless set-up fails with the service's refusal, and the window does
// not pretend to an idle network it cannot reach.
#include "FakeService.h"
#include "app/PondwickDlg.h"
#include "platform/machine/machine.h"
#include "platform/os/codepage.h"
#include "platform/ui/message_box.h"
#include "platform/ui/testing.h"
#include "res/Resources.h"

#include <grp.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

class RefusedDlg : public CPondwickDlg {
public:
    using CPondwickDlg::m_bIcsUsable;
    using CPondwickDlg::m_bIsAdmin;
    using CPondwickDlg::m_BtnStart;
    using CPondwickDlg::m_BtnStop;
    using CPondwickDlg::m_ComboSource;
    using CPondwickDlg::m_StaticOnOff;
    using CPondwickDlg::m_StaticStatus;

protected:
    // The console tools would reach the machine's own service; the refusal is the test's subject.
    void RunConsoleTool(LPCWSTR) override {}
};

CString TextOf(const CWnd& control) {
    CString text;
    control.GetWindowText(text);
    return text;
}

// The refused user is told the real cause once, in words, with the command that fixes it and the refusal's
// code; the window shows the network unavailable, not idle, and offers nothing to start; the ICS controls
// are off.
TEST(AccessWindow, ARefusedUserIsToldToJoinTheServicesGroupAndSeesTheNetworkUnavailable) {
    static const struct {
        const char* what;
        gid_t socketGroup; // the group the service gave its socket
        bool named;
    } kCases[] = {
        {"a group", 100, true},
        {"root's alone", 0, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        FakeService service([](const std::string&) { return std::string("OK"); },
                            FakeService::Peers::Refused);
        if (chown(service.SocketPath().c_str(), static_cast<uid_t>(-1), c.socketGroup) != 0) {
            GTEST_SKIP() << "giving the socket another group needs root";
        }
        const group* entry = getgrgid(c.socketGroup);
        ASSERT_NE(entry, nullptr);
        const CString name = pondwick::os::Utf8ToUtf16(entry->gr_name);
        const auto machine = pondwick::machine::CreateLinuxMachine(service.SocketPath());
        pondwick::machine::SetMachineForTesting(machine.get());
        setenv("PONDWICK_POLICY_ROOT", "/nonexistent-pondwick-policy", 1);
        pondwick::ui::test::StartToolkit(pondwick::res::Module());
        std::vector<pondwick::ui::ModalRequest> boxes;
        pondwick::ui::SetModalHook(
            [&boxes](const pondwick::ui::ModalRequest& request) -> std::optional<INT_PTR> {
                boxes.push_back(request);
                return IDOK;
            });
        {
            RefusedDlg dlg;
            bool admin = true;
            bool icsUsable = true;
            BOOL comboEnabled = TRUE;
            BOOL startEnabled = TRUE;
            BOOL stopEnabled = TRUE;
            CString status;
            CString onOff;
            pondwick::ui::test::RunModal(dlg, [&] {
                admin = dlg.m_bIsAdmin;
                icsUsable = dlg.m_bIcsUsable;
                comboEnabled = dlg.m_ComboSource.IsWindowEnabled();
                startEnabled = dlg.m_BtnStart.IsWindowEnabled();
                stopEnabled = dlg.m_BtnStop.IsWindowEnabled();
                status = TextOf(dlg.m_StaticStatus);
                onOff = TextOf(dlg.m_StaticOnOff);
            });
            EXPECT_FALSE(admin);
            EXPECT_FALSE(icsUsable);
            EXPECT_FALSE(comboEnabled);
            EXPECT_FALSE(startEnabled);
            EXPECT_FALSE(stopEnabled);
            EXPECT_EQ(status, CString(TEXT("The hosted network is unavailable")));
            EXPECT_EQ(onOff, CString(TEXT("OFF")));
        }
        const CString advice =
            c.named
                ? CString(TEXT("You are not a member of the group ")) + name +
                      TEXT(", whose members may use the hotspot service, so the hotspot cannot be used. ") +
                      TEXT("Add yourself to it with \"sudo adduser $USER ") + name +
                      TEXT("\", then log out and log in again.")
                : CString(TEXT("You are not a member of the group that may use the hotspot service, so the "
                               "hotspot cannot be used. Ask the computer's administrator to add you to the "
                               "service's group (group= in /etc/pondwick/hostd.conf) with \"sudo adduser "
                               "$USER GROUP\", then log out and log in again."));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, advice + TEXT("\n\nAccess is denied. Error code 80070005."))
            << pondwick::os::Utf16ToUtf8(boxes[0].text);
        EXPECT_EQ(boxes[0].type & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));

        pondwick::ui::SetModalHook({});
        unsetenv("PONDWICK_POLICY_ROOT");
        pondwick::machine::SetMachineForTesting(nullptr);
    }
}

} // namespace
