// The Internet source list: what it offers, how a choice survives a refresh, and sharing the chosen source.
#include "HotspotFixture.h"
#include "platform/sharing/backend.h"

namespace pondwick::test {
namespace {

using SourcesTest = HotspotTest;

TEST_F(SourcesTest, OffersShareableConnectionsButNeverTheHotspotsOwnAdapter) {
    WithWindow([&] {
        // Only LAN connections that are not plainly disconnected can be shared.
        EXPECT_EQ(SourceItems(), (std::vector<WString>{TEXT("Ethernet"), TEXT("Ethernet 2")}));
        EXPECT_EQ(SelectedSource(), TEXT("Ethernet"));
        EXPECT_TRUE(dlg.m_ComboSource.IsWindowEnabled());
    });
}

TEST_F(SourcesTest, AChoiceSurvivesARefreshByItsName) {
    WithWindow([&] {
        dlg.m_ComboSource.SetCurSel(1);
        ui::test::ClickButton(dlg.m_BtnRefresh);
        EXPECT_EQ(SelectedSource(), TEXT("Ethernet 2"));

        // When the chosen connection goes away, the first one listed is chosen again.
        sim::SharingState state = ReadMachine();
        std::erase_if(state.connections, [](const sim::SimConnection& c) { return c.name == "Ethernet 2"; });
        WriteMachine(state.connections);
        ui::test::ClickButton(dlg.m_BtnRefresh);
        EXPECT_EQ(SourceItems(), std::vector<WString>{TEXT("Ethernet")});
        EXPECT_EQ(SelectedSource(), TEXT("Ethernet"));
    });
}

TEST_F(SourcesTest, AShareThatFailsOnceIsTriedAgainAfterARefresh) {
    ArmFault("EnableSharing", E_FAIL, /*once=*/true, GuidOf("Ethernet"));
    WithWindow([&] {
        ClickStart();
        EXPECT_TRUE(BoxTexts().empty());
        EXPECT_TRUE(dlg.m_bIcsActive);
        EXPECT_EQ(SideOf("Ethernet"), sharing::SharingSide::Public);
        EXPECT_EQ(SideOf("Local Area Connection* 2"), sharing::SharingSide::Private);
        EXPECT_TRUE(Logged(TEXT("Successfully enabled ICS.")));
    });
}

TEST_F(SourcesTest, WithoutAnySourceTheHotspotStartsWithoutSharingOrMessage) {
    sim::SharingState state = ReadMachine();
    std::erase_if(state.connections,
                  [](const sim::SimConnection& c) { return c.name.rfind("Ethernet", 0) == 0; });
    WriteMachine(state.connections);
    WithWindow([&] {
        ASSERT_TRUE(SourceItems().empty());
        ClickStart();
        EXPECT_TRUE(BoxTexts().empty());
        EXPECT_TRUE(dlg.m_bHostedNetworkStarted);
        EXPECT_FALSE(dlg.m_bIcsActive);
    });
}

TEST_F(SourcesTest, WithoutTheRightsToShareRefreshLeavesTheListEmpty) {
    static const struct {
        const char* what;
        bool administrator;
        const char* policy; // empty: no store
    } kCases[] = {
        {"not an administrator", false, ""},
        {"policy forbids", true,
         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\Microsoft\\Windows\\Network Connections]\n"
         "\"NC_ShowSharedAccessUI\"=dword:00000000\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // A system that starts the network before sharing re-creates the sharing manager around a change of
        // name; without the rights to share there must be none to re-create.
        SetMachine(c.administrator, 10, 0);
        SetPolicy(c.policy);
        m_boxes.clear();
        HotspotDlg window;
        ui::test::RunModal(window, [&] {
            window.m_EditSsid.SetWindowText(TEXT("Renamed"));
            ui::test::ClickButton(window.m_BtnStart);
            ASSERT_TRUE(window.m_bHostedNetworkStarted);
            ui::test::ClickButton(window.m_BtnStop);
            ui::test::ClickButton(window.m_BtnRefresh);
            EXPECT_EQ(window.m_ComboSource.GetCount(), 0);
            EXPECT_FALSE(window.m_ComboSource.IsWindowEnabled());
        });
    }
}

} // namespace
} // namespace pondwick::test
