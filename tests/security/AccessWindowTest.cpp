// The window on this computer's machine when pondwick-hostd refuses the user: the ICS controls are off with
// the box that says so, and the wireless set-up fails with the service's refusal instead of working on
// another machine.
#include "FakeService.h"
#include "app/PondwickDlg.h"
#include "platform/machine/machine.h"
#include "platform/os/codepage.h"
#include "platform/ui/message_box.h"
#include "platform/ui/testing.h"
#include "res/Resources.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

class RefusedDlg : public CPondwickDlg {
public:
    using CPondwickDlg::m_bIcsUsable;
    using CPondwickDlg::m_bIsAdmin;
    using CPondwickDlg::m_ComboSource;

protected:
    // The console tools would reach the machine's own service; the refusal is the test's subject.
    void RunConsoleTool(LPCWSTR) override {}
};

TEST(AccessWindow, ARefusedUserSeesTheAdministratorBoxAndNoIcsControls) {
    FakeService service([](const std::string&) { return std::string("OK"); }, FakeService::Peers::Refused);
    const auto machine = pondwick::machine::CreateLinuxMachine(service.SocketPath());
    pondwick::machine::SetMachineForTesting(machine.get());
    setenv("PONDWICK_POLICY_ROOT", "/nonexistent-pondwick-policy", 1);
    pondwick::ui::test::StartToolkit(pondwick::res::Module());
    std::vector<pondwick::ui::ModalRequest> boxes;
    pondwick::ui::SetModalHook([&boxes](const pondwick::ui::ModalRequest& request) -> std::optional<INT_PTR> {
        boxes.push_back(request);
        return IDOK;
    });
    {
        RefusedDlg dlg;
        bool admin = true;
        bool icsUsable = true;
        BOOL comboEnabled = TRUE;
        pondwick::ui::test::RunModal(dlg, [&] {
            admin = dlg.m_bIsAdmin;
            icsUsable = dlg.m_bIcsUsable;
            comboEnabled = dlg.m_ComboSource.IsWindowEnabled();
        });
        EXPECT_FALSE(admin);
        EXPECT_FALSE(icsUsable);
        EXPECT_FALSE(comboEnabled);
    }
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text,
              CString(TEXT("The application is not running with Admin privilege, user will not "
                           "have access to ICS controls.")));
    EXPECT_EQ(boxes[0].type & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
    // The hotspot itself is refused too, and start-up says so once.
    EXPECT_TRUE(boxes[1].text.ends_with(TEXT("Error code 80070005.")))
        << pondwick::os::Utf16ToUtf8(boxes[1].text);

    pondwick::ui::SetModalHook({});
    unsetenv("PONDWICK_POLICY_ROOT");
    pondwick::machine::SetMachineForTesting(nullptr);
}

} // namespace
