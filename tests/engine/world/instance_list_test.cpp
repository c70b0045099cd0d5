#include "engine/world/instance_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/world/instance.h"
#include "engine/world/instance_test_support.h"
#include "engine/world/room.h"

namespace {

// The list read forwards, checked against the backward links and the count.
std::vector<CInstance*> Order(const InstanceList& list)
{
    std::vector<CInstance*> forward;
    for (CInstance* i = list.head; i; i = i->roomNext) forward.push_back(i);
    std::vector<CInstance*> backward;
    for (CInstance* i = list.tail; i; i = i->roomPrev) backward.insert(backward.begin(), i);
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(int32_t(forward.size()), list.count);
    return forward;
}

class InstanceListTest : public InstanceTest {
protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        AddObject(0, CObjectDef{});
    }
    CInstance* AtDepth(float depth)
    {
        CInstance* i = New(0, 0, 0);
        i->depth = depth;
        return i;
    }
};

TEST_F(InstanceListTest, EqualDepthsKeepTheirArrivalOrder)
{
    InstanceList list;
    CInstance* zero = AtDepth(0);
    CInstance* tenA = AtDepth(10);
    CInstance* tenB = AtDepth(10);
    CInstance* minus = AtDepth(-5);
    for (CInstance* i : {zero, tenA, tenB, minus}) Room_AddActiveInstance(&list, i);
    EXPECT_EQ(Order(list), (std::vector<CInstance*>{minus, zero, tenA, tenB}));
    EXPECT_EQ(tenB->sortedDepth, 10.0f);

    // Many equal depths stay in arrival order wherever they are inserted.
    std::vector<CInstance*> fives;
    for (int n = 0; n < 6; ++n) {
        fives.push_back(AtDepth(5));
        Room_AddActiveInstance(&list, fives.back());
    }
    std::vector<CInstance*> expected{minus, zero};
    expected.insert(expected.end(), fives.begin(), fives.end());
    expected.push_back(tenA);
    expected.push_back(tenB);
    EXPECT_EQ(Order(list), expected);
}

TEST_F(InstanceListTest, ADepthChangeResortsOnReinsertion)
{
    InstanceList list;
    CInstance* a = AtDepth(1);
    CInstance* b = AtDepth(2);
    CInstance* c = AtDepth(3);
    for (CInstance* i : {a, b, c}) Room_AddActiveInstance(&list, i);

    // The list keeps each instance where it was until it is re-inserted.
    a->depth = 3;
    EXPECT_EQ(Order(list), (std::vector<CInstance*>{a, b, c}));
    EXPECT_TRUE(Room_RemoveActiveInstance(&list, a));
    Room_AddActiveInstance(&list, a);
    EXPECT_EQ(Order(list), (std::vector<CInstance*>{b, c, a}));

    c->depth = -1;
    EXPECT_TRUE(Room_RemoveActiveInstance(&list, c));
    Room_AddActiveInstance(&list, c);
    EXPECT_EQ(Order(list), (std::vector<CInstance*>{c, b, a}));
}

TEST_F(InstanceListTest, RemovalFixesHeadAndTailAndRefusesStrangers)
{
    InstanceList list;
    CInstance* a = AtDepth(1);
    CInstance* b = AtDepth(2);
    CInstance* c = AtDepth(3);
    CInstance* stranger = AtDepth(0);
    for (CInstance* i : {a, b, c}) Room_AddActiveInstance(&list, i);

    EXPECT_FALSE(Room_RemoveActiveInstance(&list, stranger));
    EXPECT_EQ(list.count, 3);
    EXPECT_TRUE(Room_RemoveActiveInstance(&list, a));
    EXPECT_EQ(a->roomNext, nullptr);
    EXPECT_EQ(Order(list), (std::vector<CInstance*>{b, c}));
    EXPECT_TRUE(Room_RemoveActiveInstance(&list, c));
    EXPECT_EQ(Order(list), (std::vector<CInstance*>{b}));
    EXPECT_TRUE(Room_RemoveActiveInstance(&list, b));
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.count, 0);
}

TEST_F(InstanceListTest, ObjectListUpdateReinsertsIntoTheRunningRoom)
{
    CRoom room;
    g_RunRoom = &room;
    CInstance* a = AtDepth(1);
    CInstance* b = AtDepth(2);
    CInstance* off = AtDepth(0);
    for (CInstance* i : {a, b}) Room_AddActiveInstance(&room.activeInstances, i);

    a->depth = 5;
    a->UpdateObjectLists();
    EXPECT_EQ(Order(room.activeInstances), (std::vector<CInstance*>{b, a}));

    // A deactivated instance stays out of the active list.
    off->SetDeactivated(true);
    off->UpdateObjectLists();
    EXPECT_EQ(Order(room.activeInstances), (std::vector<CInstance*>{b, a}));
}

} // namespace

namespace {

// The order array follows appends, a batch removal and any other change;
// a walk visits what a link walk would: an instance linked in after the
// one being visited is visited, one linked in before it is not.
TEST_F(InstanceListTest, WalksFollowTheLinksThroughChangesMadeByTheirVisits)
{
    InstanceList list;
    std::vector<CInstance*> made;
    for (int n = 0; n < 6; ++n) {
        made.push_back(AtDepth(0));
        Room_AddActiveInstance(&list, made.back());
    }
    EXPECT_EQ(InstanceList_Order(&list), Order(list));
    CInstance* appended = AtDepth(0);
    Room_AddActiveInstance(&list, appended);
    EXPECT_TRUE(list.orderValid);
    EXPECT_EQ(InstanceList_Order(&list), Order(list));

    std::vector<CInstance*> leaving = {made[1], made[4]};
    std::sort(leaving.begin(), leaving.end());
    InstanceList_RemoveSorted(&list, leaving);
    EXPECT_TRUE(list.orderValid);
    EXPECT_EQ(InstanceList_Order(&list), Order(list));
    EXPECT_EQ(list.count, 5);

    CInstance* front = AtDepth(-1);
    CInstance* back = AtDepth(1);
    std::vector<CInstance*> visited;
    InstanceList_Walk(&list, [&](CInstance* i) {
        visited.push_back(i);
        if (i == made[2]) {
            Room_AddActiveInstance(&list, front); // before: not visited
            Room_AddActiveInstance(&list, back);  // after: visited
        }
    });
    EXPECT_EQ(visited, (std::vector<CInstance*>{made[0], made[2], made[3], made[5], appended, back}));
    EXPECT_EQ(InstanceList_Order(&list), Order(list));
    EXPECT_EQ(InstanceList_Order(&list).front(), front);
}

} // namespace
