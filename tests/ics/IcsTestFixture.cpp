/*
 * Sets up, reads and checks the IcsTest fixture's controller. A test writes a simulated machine
 * and creates the controller through CreateOver, reads each connection's state as plain
 * InfoSnapshot values through Infos, and may install an observer that logs enable and disable
 * calls into m_calls. TearDown removes any observer, destroys the controller and checks that every
 * counter of the sharing layer is back to zero.
 */
#include "IcsTestFixture.h"

#include "ics/Netshell.h"
#include "platform/sharing/backend.h"
#include "platform/sharing/module.h"

namespace pondwick::test {

void IcsTest::TearDown() {
    // Cleared before Destroy so that the sharing calls made while tearing down reach no observer a
    // test left installed, including one that captures this fixture.
    sharing::SetCallObserver({});
    CIcsController::Destroy(m_pController);
    EXPECT_EQ(m_pController, nullptr);
    EXPECT_EQ(sharing::ApartmentDepth(), 0);
    EXPECT_EQ(sharing::LoadedModuleCount(), 0);
    EXPECT_FALSE(g_bNetshellLoaded);
    EXPECT_EQ(sharing::LiveObjectCount(), 0);
    EXPECT_EQ(sharing::LivePropertiesBlockCount(), 0);
}

void IcsTest::CreateOver(const std::vector<sim::SimConnection>& connections) {
    WriteMachine(connections);
    ASSERT_EQ(CIcsController::Create(m_pController), S_OK);
    ASSERT_NE(m_pController, nullptr);
}

std::vector<InfoSnapshot> IcsTest::Infos() const {
    std::vector<InfoSnapshot> infos;
    for (LONG i = 0; i < m_pController->GetConnectionCount(); ++i) {
        CIcsConnectionInfo* info = m_pController->CreateConnectionInfo(i);
        EXPECT_NE(info, nullptr);
        // A missing info is reported but skipped, so the returned list is shorter instead of the
        // loop dereferencing null.
        if (info == nullptr) {
            continue;
        }
        infos.push_back({info->m_Guid, info->m_strName, info->m_bSharingEnabled, info->m_bPublic,
                         info->m_bPrivate, info->m_bShareable});
        info->Release();
    }
    return infos;
}

void IcsTest::RecordSharingCalls() {
    m_calls.clear();
    sharing::SetCallObserver([this](sharing::SharingCall call, const GUID* connection) {
        if (call != sharing::SharingCall::EnableSharing && call != sharing::SharingCall::DisableSharing) {
            return;
        }
        std::string entry = call == sharing::SharingCall::EnableSharing ? "E" : "D";
        // Each n from 1 to 99 is tried, so EnableSharing on TestGuid(3) records "E3", while a null
        // or unmatched connection records a bare "E" or "D".
        for (int n = 1; n < 100; ++n) {
            if (connection != nullptr && *connection == TestGuid(n)) {
                entry += std::to_string(n);
            }
        }
        m_calls.push_back(entry);
    });
}

} // namespace pondwick::test
