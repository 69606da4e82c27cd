// The boxes start-up shows when part of the machine cannot be used, against the system's own dialog on
// Windows as well as offscreen: a connection that cannot be read, and a hosted network that cannot be used.
#include "app/MainWindowFixture.h"

#include <string>

namespace {

using pondwick::test::ArmFault;

GUID GuidOf(const std::string& connectionName) {
    for (const pondwick::sim::SimConnection& connection : pondwick::test::ReadMachine().connections) {
        if (connection.name == connectionName) {
            return connection.guid;
        }
    }
    ADD_FAILURE() << "no connection " << connectionName;
    return {};
}

std::vector<WString> Items(CComboBox& combo) {
    std::vector<WString> items;
    for (int item = 0; item < combo.GetCount(); ++item) {
        CString text;
        combo.GetLBText(item, text);
        items.push_back(text);
    }
    return items;
}

TEST_F(MainWindowTest, AConnectionThatCannotBeReadIsNamedAndTheOthersStay) {
    ArmFault("get_INetSharingConfigurationForINetConnection", E_ACCESSDENIED, /*once=*/false,
             GuidOf("Ethernet"));
    WithWindow([&] {
        EXPECT_EQ(Items(dlg.m_ComboSource), std::vector<WString>{TEXT("Ethernet 2")});
        EXPECT_EQ(dlg.m_ListClients.GetColumnCount(), 3);
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              CString(TEXT("These network connections cannot be read, so they are left out of the "
                           "Internet Source list:\nEthernet. Error code 80070005.")));
}

TEST_F(MainWindowTest, WithoutTheWirelessServiceStartUpSaysSoInWords) {
    m_service.SetFault("WlanOpenHandle", 1062, pondwick::sim::FaultMode::Once);
    WithWindow([] {});
    ASSERT_EQ(boxes.size(), 1u);
    const WString text = boxes[0].text;
    const WString advice = TEXT("The wireless service is not running");
    const WString code = TEXT(" Error code 80070426.");
    EXPECT_EQ(text.rfind(advice, 0), 0u);
    ASSERT_TRUE(text.ends_with(code));
    // The system's own words come between the advice and the code, whatever language they are in.
    const std::size_t details = text.find(TEXT("\n\n"));
    ASSERT_NE(details, WString::npos);
    EXPECT_GT(text.size() - code.size(), details + 2) << "no text of the system's own";
    EXPECT_EQ(boxes[0].type & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
    EXPECT_FALSE(boxes[0].hasCaption);
}

} // namespace
