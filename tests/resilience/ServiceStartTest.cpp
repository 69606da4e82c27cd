// Starting the service on demand when it cannot serve: the starter learns it as soon as the service ends.
#include "RealService.h"
#include "SimMachine.h"
#include "sim/wlan/SimClient.h"

#include <poll.h>
#include <unistd.h>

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

// The service outlives whoever started it: holding a descriptor of the starter's (the writing end of a pipe
// someone reads to its end) would keep that reader waiting for as long as the service runs.
TEST(ServiceStartTest, AServiceStartedOnDemandHoldsNoneOfItsStartersDescriptors) {
    TempSimDirectory dir;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0); // inheritable on purpose, as a careless starter's would be
    std::string why;
    const bool started = sim::EnsureServiceRunning(why);
    close(fds[1]);
    EXPECT_TRUE(started) << why;
    // Nobody else holds the writing end now, so the end of the pipe is there already.
    pollfd entry{fds[0], POLLIN, 0};
    if (poll(&entry, 1, 0) == 1) {
        char byte = 0;
        EXPECT_EQ(read(fds[0], &byte, 1), 0);
    } else {
        ADD_FAILURE() << "the service holds the writing end";
    }
    close(fds[0]);
    ShutDownService();
}

} // namespace
} // namespace pondwick::test
