#include <vector>

#include <gtest/gtest.h>

#include "core/RefObject.h"

namespace {

// Records its destruction so tests can see when, and in what order, the last release happened.
class Tracked final : public CRefObject {
public:
    Tracked(std::vector<int>& log, int id) : m_log(log), m_id(id) {}
    ~Tracked() override { m_log.push_back(m_id); }

private:
    std::vector<int>& m_log;
    int m_id;
};

TEST(RefObject, StartsAtOneAndTheLastReleaseDestroys) {
    std::vector<int> destroyed;
    auto* object = new Tracked(destroyed, 1);
    EXPECT_EQ(object->GetRefCount(), 1);
    object->AddRef();
    object->Release();
    EXPECT_TRUE(destroyed.empty());
    object->Release();
    EXPECT_EQ(destroyed, std::vector<int>{1});
}

// An object whose count already reached zero is being destroyed; AddRef must not bring it back.
class RevivalProbe final : public CRefObject {
public:
    explicit RevivalProbe(LONG& countSeen) : m_countSeen(countSeen) {}
    ~RevivalProbe() override {
        AddRef();
        m_countSeen = GetRefCount();
    }

private:
    LONG& m_countSeen;
};

TEST(RefObject, AddRefAtZeroDoesNotRevive) {
    LONG countSeen = -1;
    (new RevivalProbe(countSeen))->Release();
    EXPECT_EQ(countSeen, 0);
}

} // namespace
