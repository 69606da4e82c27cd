/*
 * Checks that COM apartment starts are counted per thread in the simulated sharing layer.
 */
#include "SimMachine.h"
#include "platform/sharing/com.h"

#include <thread>

#include <gtest/gtest.h>

namespace pondwick::test {
namespace {

// Apartment starts are the calling thread's own: another thread starts from nothing.
TEST(ApartmentThreads, EachThreadCountsItsOwnStarts) {
    TempSimDirectory dir;
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    HRESULT other = E_FAIL;
    HRESULT otherAgain = E_FAIL;
    int otherDepthAfter = -1;
    std::thread thread([&] {
        // Succeeds even though the main thread has already joined the multithreaded apartment; a
        // second start on the same thread gives S_FALSE.
        other = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        otherAgain = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        CoUninitialize();
        CoUninitialize();
        otherDepthAfter = sharing::ApartmentDepth();
    });
    thread.join();
    EXPECT_EQ(other, S_OK);
    EXPECT_EQ(otherAgain, S_FALSE);
    EXPECT_EQ(otherDepthAfter, 0);
    EXPECT_EQ(sharing::ApartmentDepth(), 1);
    // Balances the main thread's own start.
    CoUninitialize();
}

} // namespace
} // namespace pondwick::test
