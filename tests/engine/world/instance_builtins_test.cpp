#include "engine/world/instance_builtins.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/data/gen8.h"
#include "engine/world/collision_test_support.h"
#include "engine/world/geometry_builtins.h"

namespace {

using collision_test::CollisionTest;
using world_test::R;

constexpr double kNoone = -4;

// A (0) with child B (1), and C (2), each drawn with a 16 x 16 box; A has
// Destroy (row 1) and Clean Up (row 2) events.
class InstanceBuiltinsTest : public CollisionTest {
public:
    void SetUp() override
    {
        CollisionTest::SetUp();
        CObjectDef* a = BoxDef(0);
        AddEvent(a, EVENT_DESTROY, 0, 1);
        AddEvent(a, EVENT_CLEAN_UP, 0, 2);
        BoxDef(1, 0);
        BoxDef(2);
        Link();
        Object_BuildEventLists();
    }

    static bool Deactivated(const CInstance* i) { return (i->instanceFlags & INSTFLAG_DEACTIVATED) != 0; }
    static bool Queued(CInstance* i)
    {
        const std::vector<CInstance*>& q = g_InstanceRunLists.activationChanged;
        return std::find(q.begin(), q.end(), i) != q.end();
    }
};

TEST_F(InstanceBuiltinsTest, FindCountsLiveInstancesOfTheTarget)
{
    CInstance* a1 = Place(0, 0, 0);
    CInstance* b1 = Place(1, 50, 0);
    CInstance* gone = Place(0, 90, 0);
    gone->instanceFlags |= INSTFLAG_DESTROYED;
    EXPECT_EQ(Call("instance_find", nullptr, {R(0), R(0)}).val, a1->id);
    EXPECT_EQ(Call("instance_find", nullptr, {R(0), R(1)}).val, b1->id) << "a child counts for its parent";
    EXPECT_EQ(Call("instance_find", nullptr, {R(0), R(2)}).val, kNoone) << "past the count";
    EXPECT_EQ(Call("instance_find", nullptr, {R(2), R(0)}).val, kNoone);
    EXPECT_EQ(Call("instance_number", nullptr, {R(0)}).val, 2);
    EXPECT_EQ(Call("instance_number", nullptr, {R(-3)}).val, 2);
    EXPECT_EQ(Call("instance_exists", nullptr, {R(gone->id)}).val, 0);

    // In script-object mode the instance itself, a null object for none.
    const bool mode = g_DataFileSettings.optionFlag;
    g_DataFileSettings.optionFlag = true;
    RValue found = Call("instance_find", nullptr, {R(0), R(1)});
    RValue none = Call("instance_find", nullptr, {R(0), R(5)});
    g_DataFileSettings.optionFlag = mode;
    ASSERT_EQ(found.Kind(), VALUE_OBJECT);
    EXPECT_EQ(found.pObj, b1);
    ASSERT_EQ(none.Kind(), VALUE_OBJECT);
    EXPECT_EQ(none.pObj, nullptr);
}

TEST_F(InstanceBuiltinsTest, NumberOfSelfAndNearestWithAnIdTarget)
{
    CInstance* a1 = Place(0, 0, 0);
    CInstance* a2 = Place(0, 10, 0);
    QXObjectBase* plain = object_cleanup::NewStruct();
    EXPECT_EQ(Call("instance_number", reinterpret_cast<CInstance*>(plain), {R(-1)}).val, 0)
        << "a self that is not an instance";
    EXPECT_EQ(Call("instance_number", a1, {R(-1)}).val, 1);
    EXPECT_EQ(Call("instance_nearest", nullptr, {R(6), R(0), R(0)}).val, a2->id);
    EXPECT_EQ(Call("instance_nearest", nullptr, {R(5), R(0), R(0)}).val, a1->id) << "the earliest wins a tie";
    EXPECT_EQ(Call("instance_furthest", nullptr, {R(6), R(0), R(0)}).val, a1->id);
    EXPECT_EQ(Call("instance_nearest", nullptr, {R(0), R(0), R(a1->id)}).val, kNoone);
    EXPECT_EQ(Call("instance_id_get", nullptr, {R(1)}).val, a2->id);
    EXPECT_EQ(Call("instance_id_get", nullptr, {R(2)}).val, kNoone);
}

TEST_F(InstanceBuiltinsTest, DestroyWithoutPerfRunsOnlyCleanUp)
{
    CInstance* a1 = Place(0, 0, 0);
    CInstance* a2 = Place(0, 20, 0);
    Call("instance_destroy", nullptr, {R(a1->id), R(0)});
    EXPECT_EQ(world_test::LoggedRows(), std::vector<int32_t>{2});
    EXPECT_TRUE(a1->instanceFlags & INSTFLAG_DESTROYED);

    world_test::Log().clear();
    Call("instance_destroy", a2, {});
    EXPECT_EQ(world_test::LoggedRows(), (std::vector<int32_t>{1, 2})) << "self, with Destroy and Clean Up";
    EXPECT_TRUE(a2->instanceFlags & INSTFLAG_DESTROYED);
    EXPECT_EQ(g_InstanceRunLists.markedForDeletion, 2);
}

TEST_F(InstanceBuiltinsTest, DeactivationKeepsTheCallerWhenAsked)
{
    CInstance* a1 = Place(0, 0, 0);
    CInstance* b1 = Place(1, 50, 0);
    CInstance* c1 = Place(2, 100, 0);
    Call("instance_deactivate_all", a1, {R(1)});
    EXPECT_FALSE(Deactivated(a1));
    EXPECT_TRUE(Deactivated(b1));
    EXPECT_TRUE(Deactivated(c1));
    EXPECT_TRUE(Queued(a1) && Queued(b1) && Queued(c1));
    EXPECT_EQ(Call("instance_number", nullptr, {R(-3)}).val, 1);

    Call("instance_activate_object", nullptr, {R(0)});
    EXPECT_FALSE(Deactivated(b1)) << "a child of the target";
    EXPECT_TRUE(Deactivated(c1));
    Call("instance_activate_all", nullptr, {});
    EXPECT_FALSE(Deactivated(c1));

    Call("instance_deactivate_object", nullptr, {R(c1->id)});
    EXPECT_TRUE(Deactivated(c1));
    EXPECT_FALSE(Deactivated(a1));
}

TEST_F(InstanceBuiltinsTest, RegionsCountTouchingAsInside)
{
    CInstance* inside = Place(2, 0, 0);   // box 0..15
    CInstance* touching = Place(2, 16, 0); // box 16..31: touches x2 = 16
    CInstance* outside = Place(2, 40, 0);
    Call("instance_deactivate_region", nullptr, {R(0), R(0), R(16), R(16), R(1), R(0)});
    EXPECT_TRUE(Deactivated(inside));
    EXPECT_TRUE(Deactivated(touching));
    EXPECT_FALSE(Deactivated(outside));

    Call("instance_activate_region", nullptr, {R(0), R(0), R(8), R(8), R(0)});
    EXPECT_FALSE(Deactivated(touching)) << "outside activated when inside is false";
    EXPECT_TRUE(Deactivated(inside));
}

TEST_F(InstanceBuiltinsTest, Distances)
{
    CInstance* a1 = Place(0, 0, 0);
    EXPECT_EQ(Call("distance_to_object", a1, {R(0)}).val, 1000000) << "no other instance";
    Place(2, 18, 19); // box 18..33 x 19..34: 3 right of 15, 4 below
    EXPECT_FLOAT_EQ(Call("distance_to_object", a1, {R(2)}).val, 5);
    EXPECT_EQ(Call("distance_to_point", a1, {R(15), R(15)}).val, 0) << "right and bottom are inclusive";
    EXPECT_EQ(Call("distance_to_point", a1, {R(18), R(19)}).val, 5);
}

TEST_F(InstanceBuiltinsTest, CopyTakesTheNextIdAndRunsCreateWithPerf)
{
    CObjectDef* c = Object_GetDef(2);
    AddEvent(c, EVENT_CREATE, 0, 3);
    Object_BuildEventLists();
    CInstance* c1 = Place(2, 30, 40);
    const int32_t next = Room_GetLastInstanceID() + 1;
    const double id = Call("instance_copy", c1, {R(1)}).val;
    EXPECT_EQ(id, next);
    CInstance* copy = Instance_FindById(next);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->x, 30);
    EXPECT_EQ(copy->objectIndex, 2);
    EXPECT_EQ(world_test::LoggedRows(), std::vector<int32_t>{3});
    EXPECT_EQ(Call("instance_number", nullptr, {R(2)}).val, 2);
}

TEST(GeometryTest, PointsAndRectangles)
{
    struct Case {
        const char* name;
        int32_t got;
        int32_t expected;
    };
    const Case cases[] = {
        {"source inside destination", Geometry_RectangleInRectangle(2, 2, 4, 4, 0, 0, 10, 10), 1},
        {"destination inside source", Geometry_RectangleInRectangle(0, 0, 10, 10, 2, 2, 4, 4), 2},
        {"crossing", Geometry_RectangleInRectangle(0, 4, 10, 6, 4, 0, 6, 10), 2},
        {"apart", Geometry_RectangleInRectangle(0, 0, 1, 1, 5, 5, 6, 6), 0},
        {"corners given reversed", Geometry_RectangleInRectangle(4, 4, 2, 2, 10, 10, 0, 0), 1},
        {"circle around", Geometry_RectangleInCircle(0, 0, 2, 2, 1, 1, 5), 1},
        {"circle overlapping", Geometry_RectangleInCircle(0, 0, 10, 10, 0, 0, 5), 2},
        {"circle apart", Geometry_RectangleInCircle(0, 0, 1, 1, 10, 10, 2), 0},
        {"triangle around", Geometry_RectangleInTriangle(1, 1, 2, 2, 0, 0, 10, 0, 0, 10), 1},
        {"triangle crossing", Geometry_RectangleInTriangle(-5, 1, 20, 2, 0, 0, 10, 0, 0, 10), 2},
        {"triangle apart", Geometry_RectangleInTriangle(8, 8, 9, 9, 0, 0, 10, 0, 0, 10), 0},
        {"point inside", Geometry_PointInTriangle(1, 1, 0, 0, 10, 0, 0, 10), 1},
        {"point on the far edge", Geometry_PointInTriangle(5, 5, 0, 0, 10, 0, 0, 10), 0},
        {"point on a near edge", Geometry_PointInTriangle(5, 0, 0, 0, 10, 0, 0, 10), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

} // namespace
