#include <cstring>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "core/RefList.h"
#include "core/WlanStation.h"

namespace {

class Tracked final : public CRefObject {
public:
    Tracked(std::vector<int>& log, int id) : m_log(log), m_id(id) { std::memset(m_MacAddress, id, 6); }
    ~Tracked() override { m_log.push_back(m_id); }
    BYTE m_MacAddress[6];

private:
    std::vector<int>& m_log;
    int m_id;
};

TEST(RefList, DestroyingTheListReleasesFromTailToHead) {
    std::vector<int> destroyed;
    {
        CRefList<Tracked> list;
        for (int id = 1; id <= 3; ++id) {
            list.AddTail(new Tracked(destroyed, id));
        }
        list.AddTail(nullptr); // a null entry is removed without a release
    }
    EXPECT_EQ(destroyed, (std::vector<int>{3, 2, 1}));
}

TEST(RefList, RemovalHandsTheReferenceToTheCaller) {
    std::vector<int> destroyed;
    CRefList<Tracked> list;
    list.AddTail(new Tracked(destroyed, 1));
    list.AddTail(new Tracked(destroyed, 2));
    Tracked* head = list.RemoveHead();
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_TRUE(destroyed.empty());
    head->Release();
    EXPECT_EQ(destroyed, std::vector<int>{1});
    list.ReleaseAll();
    EXPECT_TRUE(list.IsEmpty());
    list.ReleaseAll(); // empty: nothing to do
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2}));
}

TEST(RefList, FindByMacReturnsTheEntryNearestTheHead) {
    const BYTE mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    const BYTE other[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x56};
    CRefList<CWlanStation> list;
    auto* first = new CWlanStation(mac);
    list.AddTail(new CWlanStation(other));
    list.AddTail(first);
    list.AddTail(new CWlanStation(mac));
    auto position = list.FindByMac(mac);
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(list.GetAt(position), first);
    EXPECT_EQ(list.GetAtIndex(1), first);

    const BYTE absent[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(list.FindByMac(absent), nullptr);
}

TEST(RefList, AnIndexBeyondTheCountIsAnInternalFailure) {
    CRefList<CWlanStation> list;
    const BYTE mac[6] = {};
    list.AddTail(new CWlanStation(mac));
    for (int index : {-1, 1, 7}) {
        try {
            list.GetAtIndex(index);
            ADD_FAILURE() << "index " << index << " was accepted";
        } catch (const CListConsistencyError& error) {
            EXPECT_EQ(error.Code(), E_FAIL);
        }
    }
    EXPECT_THROW(list.RemoveAt(nullptr), CListConsistencyError);
    list.ReleaseAll();
    EXPECT_THROW(list.RemoveHead(), CListConsistencyError);
}

} // namespace
