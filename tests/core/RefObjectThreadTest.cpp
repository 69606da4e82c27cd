#include "core/RefObject.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

class Counted final : public CRefObject {
public:
    explicit Counted(std::atomic<int>& destroyed) : m_destroyed(destroyed) {}
    ~Counted() override { ++m_destroyed; }
    int m_nValue = 42; // read by every holder; a destruction too early shows up as a use after free

private:
    std::atomic<int>& m_destroyed;
};

// Holders on several threads take and drop references; whichever drops the last one destroys the object,
// exactly once and only after every other holder is done with it.
TEST(RefObject, TheLastReleaseOnAnyThreadDestroysOnce) {
    for (int round = 0; round < 50; ++round) {
        std::atomic<int> destroyed{0};
        auto* object = new Counted(destroyed);
        std::vector<std::thread> holders;
        for (int t = 0; t < 4; ++t) {
            object->AddRef(); // the reference each holder takes over
            holders.emplace_back([object] {
                for (int i = 0; i < 100; ++i) {
                    object->AddRef();
                    EXPECT_EQ(object->m_nValue, 42);
                    object->Release();
                }
                object->Release();
            });
        }
        object->Release(); // the maker's reference
        for (auto& holder : holders) {
            holder.join();
        }
        EXPECT_EQ(destroyed.load(), 1);
    }
}

} // namespace
