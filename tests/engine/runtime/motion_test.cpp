// The animation advance and the motion phase, driven through whole steps
// (Run_Step) where the step decides what runs: plain sprites by speed type
// and clock, wraps with Animation End, sequence-driven sprites with their
// playback modes and message queue, motion with End of Path only for
// instances older than the phase, and the physics-world branch.
#include "engine/runtime/motion.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/graphics_services.h"
#include "engine/runtime/step.h"
#include "engine/world/step_counter.h"
#include "engine/world/collision_test_support.h"
#include "engine/world/game_clock.h"
#include "engine/physics/physics_world.h"
#include "engine/world/sequence_manager.h"
#include "engine/assets/sprite_table.h"
#include "engine/sequence/sprite_sequence.h"
#include "engine/assets/path.h"
#include "tests/engine/sequence/sequence_test_support.h"

namespace {

using collision_test::CollisionTest;
using world_test::Actions;
using world_test::Log;

constexpr int32_t kFourFrames = 50;
constexpr int32_t kSequenceSprite = 51;
constexpr int32_t kLinePath = 7;
constexpr int32_t kAnimationEndRow = 1;
constexpr int32_t kEndOfPathRow = 2;


struct MessageCall {
    float previous;
    float head;
};
std::vector<MessageCall>& Messages()
{
    static std::vector<MessageCall> calls;
    return calls;
}

class MotionTest : public CollisionTest {
public:
    void SetUp() override
    {
        CollisionTest::SetUp();
        m_version2 = Game_Version2Flag;
        m_clock = g_GameClock;
        m_sequenceDouble = g_SequenceTestDouble;
        m_stepCount = g_StepCount;
        m_stepState = g_StepState;
        m_room.width = m_room.height = 200;
        // The queue is sequence playback's, not built yet: the test stands in.
        g_SequenceTestDouble = SequenceManager_TestDouble{};
        g_SequenceTestDouble.queueSpriteMessages = [](CInstance*, const CSequence*, double, float,
                                                      float previous, float head) {
            Messages().push_back({previous, head});
        };
        Messages().clear();
        Game_VersionFlagSet(true);
        GameClock_SetFPS(60.0);

        m_four.width = m_four.height = 16;
        m_four.bboxRight = m_four.bboxBottom = 15;
        m_four.frameCount = 4;
        Sprite_Set(kFourFrames, &m_four);
        m_sequenced = m_four;
        // Four keys of two time units: frame k from 2k to 2k + 2; looping.
        m_sequenced.sequence = sequence_test::MakeSpriteSequence({{0, 2}, {2, 2}, {4, 2}, {6, 2}}, 2, 1, 1, 8);
        Sprite_Set(kSequenceSprite, &m_sequenced);
        Path_TestPut(kLinePath, {{0, 0, 100}, {100, 0, 100}});

        CObjectDef* def = BoxDef(0);
        AddEvent(def, EVENT_OTHER, EVENT_OTHER_ANIMATION_END, kAnimationEndRow);
        AddEvent(def, EVENT_OTHER, EVENT_OTHER_END_OF_PATH, kEndOfPathRow);
        Link();
        Object_BuildEventLists();
    }

    void TearDown() override
    {
        m_room.physicsWorld = nullptr;
        Sprite_Set(kFourFrames, nullptr);
        Sprite_Set(kSequenceSprite, nullptr);
        Path_TestPut(kLinePath, {});
        Game_Version2Flag = m_version2;
        g_GameClock = m_clock;
        g_SequenceTestDouble = m_sequenceDouble;
        g_StepCount = m_stepCount;
        g_StepState = m_stepState;
        CollisionTest::TearDown();
    }

    static void Game_VersionFlagSet(bool on) { Game_Version2Flag = on; }

    static std::vector<int32_t> SelvesOfRow(int32_t row)
    {
        std::vector<int32_t> ids;
        for (const world_test::EventRecord& r : Log()) {
            if (r.row == row) ids.push_back(r.self);
        }
        return ids;
    }

    static int32_t CountRows(int32_t row)
    {
        int32_t n = 0;
        for (const world_test::EventRecord& r : Log()) n += r.row == row ? 1 : 0;
        return n;
    }

    CInstance* Animated(int32_t sprite, float index, float speed)
    {
        CInstance* i = Place(0, 50, 50);
        i->SetSpriteIndex(sprite);
        i->imageIndex = index;
        i->imageSpeed = speed;
        return i;
    }

    CSprite m_four;
    CSprite m_sequenced;

private:
    bool m_version2 = false;
    CGameClock m_clock;
    SequenceManager_TestDouble m_sequenceDouble;
    int64_t m_stepCount = 0;
    StepState m_stepState;
};

TEST_F(MotionTest, PlainSpritesAdvanceBySpeedTypeAndWrapWithAnimationEnd)
{
    struct Case {
        const char* name;
        bool version2;
        int32_t speedType;
        float spriteSpeed;
        float imageSpeed;
        float start;
        std::vector<float> indices; // after each step
        std::vector<int32_t> ends;  // Animation End count after each step
    };
    const Case cases[] = {
        {"frames per game frame: 0..3 then 0", true, 1, 1, 1, 0, {1, 2, 3, 0, 1}, {0, 0, 0, 1, 1}},
        {"sprite speed multiplies", true, 1, 2, 1, 0, {2, 0, 2}, {0, 1, 1}},
        {"15 frames per second at 60 steps", true, 0, 15, 1, 0, {0.25f, 0.5f, 0.75f, 1}, {0, 0, 0, 0}},
        {"... times the image speed", true, 0, 15, 2, 3, {3.5f, 0, 0.5f}, {0, 1, 1}},
        {"negative speed wraps to the top", true, 1, 1, -1, 0.5f, {3.5f, 2.5f}, {1, 1}},
        {"landing on 0 from above does not wrap", true, 1, 1, -1, 1, {0, 3}, {0, 1}},
        {"old format: image speed only", false, 0, 15, 0.5f, 3, {3.5f, 0, 0.5f}, {0, 1, 1}},
    };
    for (const Case& c : cases) {
        Game_Version2Flag = c.version2;
        m_four.playbackSpeedType = c.speedType;
        m_four.playbackSpeed = c.spriteSpeed;
        CInstance* i = Animated(kFourFrames, c.start, c.imageSpeed);
        Log().clear();
        for (size_t step = 0; step < c.indices.size(); ++step) {
            Run_Step();
            EXPECT_FLOAT_EQ(i->imageIndex, c.indices[step]) << c.name << " step " << step;
            EXPECT_EQ(CountRows(kAnimationEndRow), c.ends[step]) << c.name << " step " << step;
        }
        i->instanceFlags |= INSTFLAG_DESTROYED;
        m_room.DestroyInstance(i);
    }
}

TEST_F(MotionTest, SequenceSpritesMoveTheHeadAndTakeTheFrameFromTheTrack)
{
    struct Case {
        const char* name;
        int32_t speedType;
        float speed;
    };
    // Both advance the head by 2 (one key) per step.
    for (const Case& c : {Case{"frames per game frame", 1, 2}, Case{"frames per second", 0, 120}}) {
        m_sequenced.sequence->playbackSpeedType = c.speedType;
        m_sequenced.sequence->playbackSpeed = c.speed;
        CInstance* i = Animated(kSequenceSprite, 0, 1);
        i->sequencePosition = 0;
        Log().clear();
        Messages().clear();
        const float heads[] = {2, 4, 6, 0};
        const float frames[] = {1, 2, 3, 0};
        for (int step = 0; step < 4; ++step) {
            Run_Step();
            EXPECT_FLOAT_EQ(i->sequencePosition, heads[step]) << c.name << " step " << step;
            EXPECT_EQ(i->imageIndex, frames[step]) << c.name << " step " << step;
            EXPECT_EQ(CountRows(kAnimationEndRow), step == 3 ? 1 : 0) << c.name << " step " << step;
        }
        ASSERT_EQ(Messages().size(), 4u) << c.name;
        EXPECT_EQ(Messages()[3].previous, 6.0f) << c.name;
        EXPECT_EQ(Messages()[3].head, 0.0f) << c.name;
        i->instanceFlags |= INSTFLAG_DESTROYED;
        m_room.DestroyInstance(i);
    }
}

TEST_F(MotionTest, ScriptWrittenIndexJumpsTheHeadWithoutQueuingMessagesForTheJump)
{
    CInstance* i = Animated(kSequenceSprite, 0, 1);
    Run_Step();
    ASSERT_EQ(i->sequencePosition, 2.0f);
    Messages().clear();
    i->imageIndex = 3; // a direct write, as a script's
    Run_Step();
    // The head went to key 3 (6) and then on by one key, wrapping to 0.
    EXPECT_EQ(i->sequencePosition, 0.0f);
    EXPECT_EQ(i->lastSequencePosition, 6.0f);
    EXPECT_EQ(i->imageIndex, 0.0f);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].previous, 6.0f);
}

TEST_F(MotionTest, SequenceFrameOfAnImageIndex)
{
    CInstance* sequenced = Animated(kSequenceSprite, 0, 0);
    CInstance* plain = Animated(kFourFrames, 0, 0);
    struct Case {
        float index;
        float head;
    };
    const Case cases[] = {
        {0, 0}, {1.5f, 3}, {3.75f, 7.5f},
        {4, 8},    // one lap on: the laps add the sequence's end (8)
        {5, 10},   //
        {-0.5f, -1}, // negative: the last key, one lap back
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Instance_SequenceSpriteFrame(sequenced, c.index), c.head) << c.index;
        EXPECT_EQ(Instance_SequenceSpriteFrame(plain, c.index), c.index) << c.index;
    }
    m_sequenced.frameCount = 0; // no frames: nothing to divide by
    EXPECT_EQ(Instance_SequenceSpriteFrame(sequenced, 1.5f), 1.5f);
}

TEST_F(MotionTest, PlaybackModesAtTheSequenceEnds)
{
    struct Case {
        const char* name;
        int32_t mode;
        float imageSpeed;
        float head;
        float expectedHead;
        float expectedFrame;
        float expectedDirection;
        int32_t ends;
    };
    const Case cases[] = {
        {"loop past the end", 1, 1, 9, 1, 0, 1, 1},
        {"loop below 0", 1, -1, -1, 7, 3, 1, 1},
        {"loop inside", 1, 1, 5, 5, 2, 1, 0},
        {"ping-pong past the end turns", 2, 1, 9, 7, 3, -1, 1},
        {"ping-pong below 0 turns", 2, -1, -1, 1, 0, -1, 1},
        {"one-shot clamps at the end", 0, 1, 9, 8, 3, 1, 1},
        {"one-shot inside", 0, 1, 5, 5, 2, 1, 0},
    };
    for (const Case& c : cases) {
        m_sequenced.sequence->loopmode = c.mode;
        CInstance* i = Animated(kSequenceSprite, 0, c.imageSpeed);
        Log().clear();
        Instance_SetSequenceSpriteFrame(i, c.head, false);
        EXPECT_FLOAT_EQ(i->sequencePosition, c.expectedHead) << c.name;
        EXPECT_EQ(i->imageIndex, c.expectedFrame) << c.name;
        EXPECT_EQ(i->sequenceDirection, c.expectedDirection) << c.name;
        EXPECT_EQ(CountRows(kAnimationEndRow), c.ends) << c.name;
    }
}

TEST_F(MotionTest, MotionAppliesFrictionGravityAndSpeed)
{
    struct Case {
        const char* name;
        float hspeed, vspeed, friction, gravity, gravityDirection;
        float x, y;
    };
    const Case cases[] = {
        {"speed", 3, -2, 0, 0, 0, 53, 48},
        {"friction first", 5, 0, 1, 0, 0, 54, 50},
        {"friction stops", 0.5f, 0, 1, 0, 0, 50, 50},
        {"gravity down", 0, 0, 0, 1, 270, 50, 51},
    };
    for (const Case& c : cases) {
        CInstance* i = Place(0, 50, 50);
        i->SetHSpeed(c.hspeed);
        i->SetVSpeed(c.vspeed);
        i->friction = c.friction;
        i->gravity = c.gravity;
        i->gravityDirection = c.gravityDirection;
        Run_Step();
        EXPECT_FLOAT_EQ(i->x, c.x) << c.name;
        EXPECT_FLOAT_EQ(i->y, c.y) << c.name;
        EXPECT_EQ(i->xprevious, 50.0f) << c.name;
        i->instanceFlags |= INSTFLAG_DESTROYED;
        m_room.DestroyInstance(i);
    }
}

TEST_F(MotionTest, AnInstanceMadeDuringMotionGetsEndOfPathOnlyFromTheNextStep)
{
    static MotionTest* s_test;
    static CInstance* s_born;
    s_test = this;
    s_born = nullptr;
    // A path one full length per step ends (and restarts) in every step.
    Actions().onRun = [](CInstance*, int32_t row) {
        if (row != kEndOfPathRow || s_born) return;
        s_born = s_test->Place(0, 0, 0);
        s_born->StartPath(kLinePath, 100, 1, 0, false, 1);
    };
    CInstance* first = Place(0, 0, 0);
    first->StartPath(kLinePath, 100, 1, 0, false, 1);
    // A later instance, so that the walk reaches the one made after it.
    Place(0, 0, 0);
    Run_Step();
    ASSERT_NE(s_born, nullptr);
    EXPECT_EQ(SelvesOfRow(kEndOfPathRow), (std::vector<int32_t>{first->id}));
    Log().clear();
    Run_Step();
    EXPECT_EQ(SelvesOfRow(kEndOfPathRow), (std::vector<int32_t>{first->id, s_born->id}));
}

TEST_F(MotionTest, APhysicsWorldTakesTheStepInsteadOfTheInstanceMotion)
{
    struct Case {
        const char* name;
        bool version2;
        double clockRate;
        int32_t roomSpeed;
        int32_t expected;
    };
    const Case cases[] = {
        {"game clock, truncated", true, 59.9, 30, 59},
        {"old format: room speed", false, 59.9, 30, 30},
    };
    // The physics module's own world (not built: its step moves nothing).
    CPhysicsWorld world;
    m_room.physicsWorld = &world;
    CInstance* i = Place(0, 50, 50);
    i->SetHSpeed(4);
    for (const Case& c : cases) {
        Game_Version2Flag = c.version2;
        GameClock_SetFPS(c.clockRate);
        m_room.speed = c.roomSpeed;
        EXPECT_TRUE(Instance_Motion(false)) << c.name;
        EXPECT_EQ(Motion_PhysicsStepsPerSecond(m_room), c.expected) << c.name;
        EXPECT_EQ(i->x, 50.0f) << c.name;
    }
    m_room.physicsWorld = nullptr;
    EXPECT_FALSE(Instance_Motion(false));
    EXPECT_EQ(i->x, 54.0f);
}

} // namespace
