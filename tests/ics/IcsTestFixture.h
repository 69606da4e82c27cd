// A controller over a small simulated machine, checked on the way out: whatever a test did, nothing may stay
// loaded, started, referenced or allocated once the controller is destroyed.
#pragma once

#include "SimMachine.h"
#include "ics/IcsController.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace pondwick::test {

struct InfoSnapshot {
    GUID guid;
    WString name;
    bool enabled, isPublic, isPrivate, shareable;
};

class IcsTest : public ::testing::Test {
protected:
    void TearDown() override;

    // Writes the machine and creates the controller over it.
    void CreateOver(const std::vector<sim::SimConnection>& connections);
    std::vector<InfoSnapshot> Infos() const;
    // From now on, records "E<n>" and "D<n>" for each EnableSharing and DisableSharing on test connection n.
    void RecordSharingCalls();

    TempSimDirectory m_dir;
    CIcsController* m_pController = nullptr;
    std::vector<std::string> m_calls;
};

} // namespace pondwick::test
