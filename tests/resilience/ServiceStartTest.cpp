// Starting the service on demand when it cannot serve: the starter learns it as soon as the service ends.
#include "RealService.h"
#include "SimMachine.h"
#include "sim/wlan/SimClient.h"

#include <gtest/gtest.h>

namespace pondwick::test {
namespace {

TEST(ServiceStartTest, AServiceThatCannotServeIsReportedAsEndedWithoutWaitingOutTheDeadline) {
    TempSimDirectory dir;
    {
        ServiceStartBlocked blocked;
        std::string why;
        EXPECT_FALSE(sim::EnsureServiceRunning(why));
        EXPECT_NE(why.find("ended without serving"), std::string::npos) << why;
    }
    std::string why;
    EXPECT_TRUE(sim::EnsureServiceRunning(why)) << why;
    ShutDownService();
}

} // namespace
} // namespace pondwick::test
