#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/world/instance.h"
#include "engine/world/instance_collision.h"
#include "engine/world/instance_test_support.h"
#include "engine/assets/path.h"

namespace {

constexpr int32_t kLine = 3; // (0, 0) to (100, 0)
constexpr int32_t kSlowLine = 4; // the same at half speed
constexpr int32_t kDown = 5; // (0, 0) to (0, 100)
constexpr int32_t kPoint = 6; // zero length

class PathTest : public InstanceTest {
protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        AddObject(0, CObjectDef{});
        m_line = Path_TestPut(kLine, {{0, 0, 100}, {100, 0, 100}});
        Path_TestPut(kSlowLine, {{0, 0, 50}, {100, 0, 50}});
        Path_TestPut(kDown, {{0, 0, 100}, {0, 100, 100}});
        Path_TestPut(kPoint, {{5, 5, 100}, {5, 5, 100}});
    }
    void TearDown() override
    {
        for (int32_t index : {kLine, kSlowLine, kDown, kPoint}) Path_TestPut(index, {});
        InstanceTest::TearDown();
    }

    CPath* m_line = nullptr;
};

TEST_F(PathTest, OpenStraightPathInterpolatesItsSegments)
{
    CPath path;
    path.SetClosed(false);
    for (const PathPoint& p : {PathPoint{0, 0, 100}, PathPoint{30, 40, 50}, PathPoint{30, 60, 150}}) {
        path.AddPoint(p.x, p.y, p.speed);
    }
    EXPECT_FLOAT_EQ(path.GetLength(), 70);
    float x, y, speed;
    path.GetPosition(0.5f, &x, &y, &speed); // 35 along: inside the first 50
    EXPECT_FLOAT_EQ(x, 21);
    EXPECT_FLOAT_EQ(y, 28);
    EXPECT_FLOAT_EQ(speed, 65);
    EXPECT_FLOAT_EQ(path.GetY(1), 60);
    EXPECT_FLOAT_EQ(path.GetX(2), 30) << "clamped";
    EXPECT_FLOAT_EQ(path.GetY(-1), 0) << "clamped";
    EXPECT_EQ(Path_Get(-1), nullptr);
    EXPECT_EQ(Path_Get(kLine), m_line);
}

TEST_F(PathTest, SettersMakeTheBlockAndClampPositions)
{
    struct Case {
        const char* name;
        float value, expected;
    };
    const Case cases[] = {
        {"inside", 0.25f, 0.25f},
        {"above", 1.5f, 1.0f},
        {"below", -0.5f, 0.0f},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const Case& c : cases) {
        CInstance* i = New(0, 0, 0);
        ASSERT_EQ(i->pathTimeline, nullptr);
        i->SetPathPosition(c.value);
        ASSERT_NE(i->pathTimeline, nullptr) << c.name;
        EXPECT_EQ(i->pathTimeline->pathPosition, c.expected) << c.name;
        i->SetPathPreviousPosition(c.value);
        EXPECT_EQ(i->pathTimeline->pathPositionPrevious, c.expected) << c.name;
    }
    CInstance* i = New(0, 0, 0);
    i->SetPathSpeed(-3);
    EXPECT_EQ(i->pathTimeline->pathIndex, -1);
    i->SetPathScale(2);
    i->SetPathOrientation(45);
    i->SetPathEndAction(3);
    i->SetPathAnchorX(7);
    i->SetPathAnchorY(8);
    const PathTimelineState& s = *i->pathTimeline;
    EXPECT_EQ(s.pathSpeed, -3);
    EXPECT_EQ(s.pathScale, 2);
    EXPECT_EQ(s.pathOrientation, 45);
    EXPECT_EQ(s.pathEndAction, 3);
    EXPECT_EQ(s.pathAnchorX, 7);
    EXPECT_EQ(s.pathAnchorY, 8);
}

TEST_F(PathTest, StartPathPlacesTheInstanceOrEndsThePath)
{
    struct Case {
        const char* name;
        int32_t path;
        float speed, scale;
        bool relative;
        int32_t index;
        float position, x, anchorX;
    };
    const Case cases[] = {
        {"forward from the start", kLine, 4, 1, false, kLine, 0, 0, 0},
        {"backward from the end", kLine, -4, 1, false, kLine, 1, 100, 0},
        {"relative keeps the place", kLine, -4, 1, true, kLine, 1, 40, 40},
        {"zero scale is allowed", kLine, 4, 0, false, kLine, 0, 0, 0},
        {"negative scale", kLine, 4, -1, false, -1, 0, 40, 0},
        {"missing path", 9, 4, 1, false, -1, 0, 40, 0},
        {"zero length", kPoint, 4, 1, false, -1, 0, 40, 0},
        {"path -1", -1, 4, 1, false, -1, 0, 40, 0},
    };
    for (const Case& c : cases) {
        CInstance* i = New(40, 50, 0);
        i->StartPath(c.path, c.speed, c.scale, 30, c.relative, 2);
        ASSERT_NE(i->pathTimeline, nullptr) << c.name;
        const PathTimelineState& s = *i->pathTimeline;
        EXPECT_EQ(s.pathIndex, c.index) << c.name;
        EXPECT_EQ(s.pathPosition, c.position) << c.name;
        EXPECT_EQ(s.pathPositionPrevious, c.position) << c.name;
        EXPECT_EQ(i->x, c.x) << c.name;
        EXPECT_EQ(s.pathAnchorX, c.anchorX) << c.name;
        if (c.index >= 0) {
            EXPECT_EQ(s.pathOrientation, 30) << c.name;
            EXPECT_EQ(s.pathEndAction, 2) << c.name;
            EXPECT_EQ(i->y, c.relative ? 50 : 0) << c.name;
        }
    }
}

struct StepCase {
    const char* name;
    int32_t action;
    float speed, position;
    float expectedPosition, expectedSpeed;
    int32_t expectedIndex;
    bool expectedEnded;
    float expectedX, expectedAnchorX;
};

// One step of 0.25 on the 100-pixel line from a given position.
TEST_F(PathTest, EndActionsAtEitherEnd)
{
    const StepCase cases[] = {
        {"inside the path", 0, 25, 0.5f, 0.75f, 25, kLine, false, 75, 0},
        {"stop at the far end", 0, 25, 0.9f, 1, 25, -1, true, 100, 0},
        {"stop at the start", 0, -25, 0.1f, 0, -25, -1, true, 0, 0},
        // The overshoot past 1 is lost: the restart is at exactly 0.
        {"restart at the far end", 1, 25, 0.9f, 0, 25, kLine, true, 0, 0},
        {"restart at the start", 1, -25, 0.1f, 1, -25, kLine, true, 100, 0},
        {"continue at the far end", 2, 25, 0.9f, 0, 25, kLine, true, 100, 100},
        {"continue at the start", 2, -25, 0.1f, 1, -25, kLine, true, 0, -100},
        {"reverse at the far end", 3, 25, 0.9f, 1, -25, kLine, true, 100, 0},
        {"reverse at the start", 3, -25, 0.1f, 0, 25, kLine, true, 0, 0},
        {"unknown action at the far end", 7, 25, 0.9f, 1, 25, -1, true, 100, 0},
        {"unknown action at the start", 7, -25, 0.1f, 1, -25, -1, true, 100, 0},
        {"standing still at the end", 0, 0, 1, 1, 0, kLine, false, 100, 0},
        {"moving away from the start", 0, 25, 0, 0.25f, 25, kLine, false, 25, 0},
    };
    for (const StepCase& c : cases) {
        CInstance* i = New(0, 0, 0);
        i->StartPath(kLine, c.speed, 1, 0, false, c.action);
        i->SetPathPosition(c.position);
        const bool ended = Motion_FollowPath(i);
        const PathTimelineState& s = *i->pathTimeline;
        EXPECT_EQ(ended, c.expectedEnded) << c.name;
        EXPECT_FLOAT_EQ(s.pathPosition, c.expectedPosition) << c.name;
        EXPECT_EQ(s.pathSpeed, c.expectedSpeed) << c.name;
        EXPECT_EQ(s.pathIndex, c.expectedIndex) << c.name;
        EXPECT_FLOAT_EQ(i->x, c.expectedX) << c.name;
        EXPECT_EQ(i->y, 0) << c.name;
        EXPECT_EQ(s.pathAnchorX, c.expectedAnchorX) << c.name;
    }
}

// Steps of 0.5 along the line, from the start or (negative speed) the end.
TEST_F(PathTest, EndActionsOverSeveralSteps)
{
    struct Case {
        const char* name;
        int32_t action;
        float speed;
        std::vector<float> xs;
        std::vector<bool> ended;
    };
    const Case cases[] = {
        {"stop", 0, 50, {50, 100, 100, 100}, {false, true, false, false}},
        {"restart", 1, 50, {50, 0, 50, 0}, {false, true, false, true}},
        {"continue", 2, 50, {50, 100, 150, 200, 250}, {false, true, false, true, false}},
        {"reverse", 3, 50, {50, 100, 50, 0, 50}, {false, true, false, true, false}},
        {"reverse backwards", 3, -50, {50, 0, 50, 100}, {false, true, false, true}},
        {"continue backwards", 2, -50, {50, 0, -50, -100}, {false, true, false, true}},
    };
    for (const Case& c : cases) {
        CInstance* i = New(0, 0, 0);
        i->StartPath(kLine, c.speed, 1, 0, false, c.action);
        for (size_t step = 0; step < c.xs.size(); ++step) {
            EXPECT_EQ(Motion_FollowPath(i), c.ended[step]) << c.name << " step " << step;
            EXPECT_FLOAT_EQ(i->x, c.xs[step]) << c.name << " step " << step;
        }
    }
}

TEST_F(PathTest, StepFollowsSpeedFactorScaleAndOrientation)
{
    // Half-speed points halve the step: 25 * 50 / 100 / 100.
    CInstance* slow = New(0, 0, 0);
    slow->StartPath(kSlowLine, 25, 1, 0, false, 0);
    Motion_FollowPath(slow);
    EXPECT_FLOAT_EQ(slow->pathTimeline->pathPosition, 0.125f);
    EXPECT_FLOAT_EQ(slow->x, 12.5f);

    // Scale 2 halves the step and doubles the offsets; orientation 90 turns
    // the path's +x to screen up, around the anchor (10, 10).
    CInstance* turned = New(10, 10, 0);
    turned->StartPath(kLine, 25, 2, 90, true, 0);
    Motion_FollowPath(turned);
    EXPECT_FLOAT_EQ(turned->pathTimeline->pathPosition, 0.125f);
    EXPECT_NEAR(turned->x, 10, 1e-4);
    EXPECT_NEAR(turned->y, -15, 1e-4);

    // Continue with orientation 90 moves the anchor up by a lap.
    CInstance* laps = New(10, 10, 0);
    laps->StartPath(kLine, 50, 1, 90, true, 2);
    Motion_FollowPath(laps);
    Motion_FollowPath(laps);
    EXPECT_NEAR(laps->pathTimeline->pathAnchorY, -90, 1e-4);
    EXPECT_NEAR(laps->y, -90, 1e-4);

    // A zero scale shrinks the path to its anchor, run through in one step.
    CInstance* flat = New(10, 10, 0);
    flat->StartPath(kLine, 25, 0, 0, true, 0);
    EXPECT_TRUE(Motion_FollowPath(flat));
    EXPECT_EQ(flat->pathTimeline->pathPosition, 1);
    EXPECT_EQ(flat->pathTimeline->pathIndex, -1);
    EXPECT_EQ(flat->x, 10);
    CInstance* still = New(10, 10, 0);
    still->StartPath(kLine, 0, 0, 0, true, 0);
    EXPECT_FALSE(Motion_FollowPath(still));
    EXPECT_EQ(still->pathTimeline->pathPosition, 0);
}

TEST_F(PathTest, StepFacesTheMotionWithItsOwnSpeedZero)
{
    CInstance* i = New(0, 0, 0);
    i->SetSpeed(3);
    i->StartPath(kDown, 25, 1, 0, false, 0);
    Motion_FollowPath(i);
    EXPECT_FLOAT_EQ(i->y, 25);
    EXPECT_EQ(i->direction, 270);
    EXPECT_EQ(i->speed, 0);
    EXPECT_EQ(i->hspeed, 0);
    EXPECT_EQ(i->vspeed, 0);
    EXPECT_TRUE(i->instanceFlags & INSTFLAG_BBOX_DIRTY);
}

TEST_F(PathTest, StepDoesNothingWithoutAPath)
{
    CInstance* noBlock = New(5, 5, 0);
    EXPECT_FALSE(Motion_FollowPath(noBlock));
    EXPECT_EQ(noBlock->pathTimeline, nullptr);

    CInstance* i = New(5, 5, 0);
    i->StartPath(kLine, 25, 1, 0, true, 0);
    Path_TestPut(kLine, {});
    EXPECT_FALSE(Motion_FollowPath(i));
    Path_TestPut(kLine, {{5, 5, 100}, {5, 5, 100}});
    EXPECT_FALSE(Motion_FollowPath(i));
    EXPECT_EQ(i->pathTimeline->pathPosition, 0);
    EXPECT_EQ(i->x, 5);
    EXPECT_EQ(i->pathTimeline->pathIndex, kLine) << "a bad path makes the step do nothing";
}

} // namespace
