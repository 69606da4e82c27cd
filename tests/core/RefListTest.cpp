/*
 * Tests a list of reference-counted objects: what it releases when destroyed or emptied, that
 * removal hands the reference to the caller, that moving all entries keeps their order, lookup by
 * MAC address, and the error thrown for a bad index or removal. Each Tracked entry logs its id
 * when destroyed, so the order of releases shows up in a vector. Its address bytes all hold its
 * id, so position checks can read the id back.
 */
#include "core/RefList.h"

#include "core/WlanStation.h"

#include <cstring>
#include <new>
#include <vector>

#include <gtest/gtest.h>

namespace {

class Tracked final : public CRefObject {
public:
    // Every address byte takes the low byte of id, so id 3 gives six bytes of 3, and
    // m_MacAddress[0] reads back the id for small ids.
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
    // RemoveHead takes entry 1 off without releasing it. The count drops to 1 and nothing is
    // destroyed until the caller's own Release.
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

TEST(RefList, MovingAllKeepsTheOrderAndEmptiesTheSource) {
    static const struct {
        const char* what;
        int kept;  // entries already in the target, ids 1..kept
        int moved; // entries in the source, the ids after those
    } kCases[] = {{"into an empty list", 0, 3}, {"behind existing entries", 2, 2}, {"nothing to move", 2, 0}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        std::vector<int> destroyed;
        {
            CRefList<Tracked> target;
            CRefList<Tracked> source;
            for (int id = 1; id <= c.kept + c.moved; ++id) {
                (id <= c.kept ? target : source).AddTail(new Tracked(destroyed, id));
            }
            // In the case with two kept and two moved, the target holds 1 and 2 and then gets the
            // source's 3 and 4 appended behind them.
            target.MoveAllFrom(source);
            EXPECT_TRUE(source.IsEmpty());
            EXPECT_EQ(source.GetHeadPosition(), nullptr);
            ASSERT_EQ(target.GetCount(), c.kept + c.moved);
            for (int i = 0; i < target.GetCount(); ++i) {
                EXPECT_EQ(target.GetAtIndex(i)->m_MacAddress[0], i + 1);
            }
            source.AddTail(new Tracked(destroyed, 99)); // the emptied source is usable again
        }
        std::vector<int> expected;
        for (int id = c.kept + c.moved; id >= 1; --id) {
            expected.push_back(id); // the target releases from its tail, through the moved links
        }
        // Locals are destroyed in reverse order of declaration, so source, declared after target,
        // goes first and logs 99. With two kept and two moved, the log reads 99, 4, 3, 2, 1.
        expected.insert(expected.begin(), 99); // the source is destroyed first
        EXPECT_EQ(destroyed, expected);
    }
}

TEST(RefList, FindByMacReturnsTheEntryNearestTheHead) {
    const BYTE mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    const BYTE other[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x56};
    CRefList<CWlanStation> list;
    auto* first = new CWlanStation(mac);
    list.AddTail(new CWlanStation(other));
    list.AddTail(first);
    list.AddTail(new CWlanStation(mac));
    // The address matches the entries at indices 1 and 2. The entry other differs from them only
    // in its last byte, so it must not match.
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
    // With one entry only index 0 is valid, so 1, the count itself, is out of range as well as -1
    // and 7.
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
