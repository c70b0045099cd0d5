#include "engine/world/motion_builtins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/path.h"
#include "engine/world/collision_test_support.h"

namespace {

using collision_test::CollisionTest;
using world_test::R;

constexpr int32_t kMover = 0;
constexpr int32_t kWall = 1; // solid
constexpr int32_t kPath = 5;

class MotionBuiltinsTest : public CollisionTest {
public:
    void SetUp() override
    {
        CollisionTest::SetUp();
        BoxDef(kMover);
        BoxDef(kWall, -1, OBJDEF_SOLID);
        Link();
        m_room.width = 300;
        m_room.height = 200;
    }
    void TearDown() override
    {
        Path_TestPut(kPath, {});
        CollisionTest::TearDown();
    }
};

TEST_F(MotionBuiltinsTest, ContactStepsAreBoundedByMaxdist)
{
    struct Case {
        double maxdist;
        float x;
    };
    // Nothing in the way: the steps run out (direction 0: to the right).
    const Case cases[] = {{0, 1000}, {-3, 1000}, {2.5, 2}, {3.5, 4}};
    for (const Case& c : cases) {
        CInstance* mover = Place(kMover, 0, 500);
        Call("move_contact_solid", mover, {R(0), R(c.maxdist)});
        EXPECT_FLOAT_EQ(mover->x, c.x) << c.maxdist;
    }

    // Against a wall: just before contact.
    Place(kWall, 40, 0);
    CInstance* mover = Place(kMover, 0, 0);
    Call("move_contact_solid", mover, {R(0), R(0)});
    EXPECT_FLOAT_EQ(mover->x, 24);
    // Already touching it: it stays.
    CInstance* inside = Place(kMover, 30, 0);
    Call("move_contact_solid", inside, {R(0), R(0)});
    EXPECT_FLOAT_EQ(inside->x, 30);
    // move_outside from a free place does not move; from inside it steps out.
    Call("move_outside_solid", mover, {R(180), R(0)});
    EXPECT_FLOAT_EQ(mover->x, 24);
    Call("move_outside_solid", inside, {R(180), R(0)});
    EXPECT_FLOAT_EQ(inside->x, 24);
}

TEST_F(MotionBuiltinsTest, SimpleBounceFlipsTheBlockedAxes)
{
    Place(kWall, 20, 0);
    CInstance* mover = Place(kMover, 0, 0);
    mover->SetHSpeed(6);
    mover->SetVSpeed(3);
    Call("move_bounce_solid", mover, {R(0)});
    EXPECT_FLOAT_EQ(mover->hspeed, -6) << "the wall on the right";
    EXPECT_FLOAT_EQ(mover->vspeed, 3);

    CInstance* free = Place(kMover, 0, 100);
    free->SetHSpeed(6);
    free->SetVSpeed(3);
    Call("move_bounce_all", free, {R(0)});
    EXPECT_FLOAT_EQ(free->hspeed, 6) << "nothing around";
    EXPECT_FLOAT_EQ(free->vspeed, 3);
}

TEST_F(MotionBuiltinsTest, WrapSnapAndVectors)
{
    CInstance* mover = Place(kMover, -1, 5);
    Call("move_wrap", mover, {R(1), R(0), R(0)});
    EXPECT_FLOAT_EQ(mover->x, 299);
    EXPECT_FLOAT_EQ(mover->y, 5);

    mover->SetPosition(13, 25);
    Call("move_snap", mover, {R(0), R(16)});
    EXPECT_FLOAT_EQ(mover->x, 13);
    EXPECT_FLOAT_EQ(mover->y, 32);
    mover->SetPosition(24, 8);
    Call("move_snap", mover, {R(16), R(16)});
    EXPECT_FLOAT_EQ(mover->x, 32) << "1.5 rounds to even";
    EXPECT_FLOAT_EQ(mover->y, 0) << "0.5 rounds to even";

    Call("motion_set", mover, {R(90), R(4)});
    EXPECT_NEAR(mover->vspeed, -4, 1e-5);
    Call("motion_add", mover, {R(0), R(3)});
    EXPECT_NEAR(mover->hspeed, 3, 1e-5);
    EXPECT_NEAR(mover->speed, 5, 1e-5);
    Call("move_towards_point", mover, {R(32), R(20), R(2)}); // straight down
    EXPECT_NEAR(mover->direction, 270, 1e-4);
    EXPECT_NEAR(mover->speed, 2, 1e-5);
}

TEST_F(MotionBuiltinsTest, RandomPlacementKeepsTheBoxInTheRoom)
{
    CInstance* mover = Place(kMover, 0, 0);
    for (int i = 0; i < 20; ++i) {
        Call("move_random", mover, {R(8), R(0)});
        EXPECT_GE(mover->x, 0);
        EXPECT_LE(mover->x, 300 - 16);
        EXPECT_EQ(std::fmod(mover->x, 8.0f), 0.0f);
        EXPECT_LE(mover->y, 200 - 16);
    }
}

TEST_F(MotionBuiltinsTest, PathStartWithNegativeSpeedStartsAtTheEnd)
{
    Path_TestPut(kPath, {{0, 0, 100}, {100, 0, 100}});
    CInstance* mover = Place(kMover, 7, 7);
    Call("path_start", mover, {R(kPath), R(-4), R(0), R(1)});
    ASSERT_NE(mover->pathTimeline, nullptr);
    EXPECT_EQ(mover->pathTimeline->pathPosition, 1.0f);
    EXPECT_FLOAT_EQ(mover->x, 100) << "absolute: placed at the start position";
    Call("path_end", mover, {});
    EXPECT_EQ(mover->pathTimeline->pathIndex, -1);
    Call("path_start", mover, {R(-3), R(4), R(0), R(1)});
    EXPECT_EQ(mover->pathTimeline->pathIndex, -1);
}

TEST_F(MotionBuiltinsTest, CommandsNeedAnInstance)
{
    QXObjectBase* plain = object_cleanup::NewStruct();
    std::string raised;
    try {
        Call("move_contact_solid", reinterpret_cast<CInstance*>(plain), {R(0), R(1)});
    } catch (const QXDKLException& e) {
        raised = world_test::RaisedMessage(e);
    }
    EXPECT_EQ(raised, "current self is not an instance");
}

} // namespace
