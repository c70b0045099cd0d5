#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/profiler.h"
#include "engine/runtime/collision_events.h"
#include "engine/world/collision_test_support.h"

namespace {

using collision_test::CollisionTest;
using world_test::Actions;
using world_test::Log;
using world_test::LoggedRows;
using world_test::LoggedSelves;

std::vector<int32_t> Sorted(std::vector<int32_t> values)
{
    std::sort(values.begin(), values.end());
    return values;
}

// Positions of the event's self while each row ran.
std::vector<float>& SeenX()
{
    static std::vector<float> seen;
    return seen;
}

// A (0) and B (1) have Collision events with each other (rows 1 and 2); C
// (2) takes part in none.
class CollisionEventTest : public CollisionTest {
public:
    void SetUp() override
    {
        CollisionTest::SetUp();
        CObjectDef* a = BoxDef(0, -1, OBJDEF_COLLISION);
        CObjectDef* b = BoxDef(1, -1, OBJDEF_COLLISION);
        BoxDef(2);
        AddEvent(a, EVENT_COLLISION, 1, 1);
        AddEvent(b, EVENT_COLLISION, 0, 2);
        Link();
        SeenX().clear();
        Actions().onRun = [](CInstance* self, int32_t) { SeenX().push_back(self ? self->x : -1.0f); };
    }
};

TEST_F(CollisionEventTest, EachUnorderedPairIsRaisedOncePerStep)
{
    CInstance* a = Place(0, 0.0f, 0.0f);
    CInstance* b = Place(1, 8.0f, 0.0f);
    CInstance* b2 = Place(1, 4.0f, 4.0f);
    Place(2, 2.0f, 2.0f); // overlaps all, has no event
    HandleCollision();
    // a-b and a-b2, each once although both sides have the event; b-b2 has
    // no event.
    EXPECT_EQ(Collision_LastPairCount(), 2);
    ASSERT_EQ(Log().size(), 4u);
    const std::vector<int32_t> selves = LoggedSelves();
    EXPECT_EQ(std::count(selves.begin(), selves.end(), a->id), 2);
    EXPECT_EQ(std::count(selves.begin(), selves.end(), b->id), 1);
    EXPECT_EQ(std::count(selves.begin(), selves.end(), b2->id), 1);
    for (size_t k = 0; k + 1 < Log().size(); k += 2) {
        EXPECT_EQ(Log()[k].type, EVENT_COLLISION);
        EXPECT_NE(Log()[k].self, Log()[k + 1].self) << "the pair's second event runs for the partner";
    }
}

TEST_F(CollisionEventTest, StillOverlappingInstancesRaiseTheirEventsEveryStep)
{
    CInstance* a = Place(0, 0.0f, 0.0f);
    CInstance* b = Place(1, 8.0f, 0.0f);
    for (int step = 0; step < 4; ++step) {
        Log().clear();
        const int32_t pass = Collision_GetPassNumber();
        HandleCollision();
        EXPECT_EQ(Collision_GetPassNumber(), pass + 1);
        // The pair's order follows which of the two was examined first.
        EXPECT_EQ(Sorted(LoggedRows()), (std::vector<int32_t>{1, 2})) << "step " << step;
        EXPECT_EQ(Sorted(LoggedSelves()), (std::vector<int32_t>{a->id, b->id})) << "step " << step;
    }
    b->SetPosition(100.0f, 0.0f);
    Log().clear();
    HandleCollision();
    EXPECT_TRUE(Log().empty());
}

TEST_F(CollisionEventTest, SolidPairsGoBackToTheirPreviousPositions)
{
    struct Case {
        const char* name;
        bool solid;
        float hspeed;
        float xDuringEvent;
        float xAfter;
    };
    const Case cases[] = {
        {"not solid", false, 10.0f, 10.0f, 10.0f},
        {"solid, moving on would meet again", true, 10.0f, 0.0f, 0.0f},
        {"solid, moving away", true, -10.0f, 0.0f, -10.0f},
    };
    for (const Case& c : cases) {
        CInstance* a = Place(0, 0.0f, 0.0f);
        CInstance* b = Place(1, 20.0f, 0.0f);
        if (c.solid) a->instanceFlags |= INSTFLAG_SOLID;
        a->hspeed = c.hspeed;
        a->SetPosition(10.0f, 0.0f); // this step's move, from xprevious 0
        SeenX().clear();
        HandleCollision();
        ASSERT_EQ(SeenX().size(), 2u) << c.name;
        EXPECT_EQ(SeenX()[0], c.xDuringEvent) << c.name;
        EXPECT_EQ(a->x, c.xAfter) << c.name;
        EXPECT_EQ(b->x, 20.0f) << c.name;
        a->instanceFlags |= INSTFLAG_DESTROYED;
        b->instanceFlags |= INSTFLAG_DESTROYED;
        HandleCollision();
    }
}

TEST_F(CollisionEventTest, ARestingSolidPairRaisesItsEventsEveryStep)
{
    CInstance* a = Place(0, 0.0f, 0.0f);
    CInstance* b = Place(1, 8.0f, 0.0f);
    a->instanceFlags |= INSTFLAG_SOLID;
    b->instanceFlags |= INSTFLAG_SOLID;
    for (int step = 0; step < 3; ++step) {
        Log().clear();
        HandleCollision();
        EXPECT_EQ(Sorted(LoggedRows()), (std::vector<int32_t>{1, 2})) << "step " << step;
        EXPECT_EQ(a->x, 0.0f);
        EXPECT_EQ(b->x, 8.0f);
    }
}

TEST_F(CollisionEventTest, DestroyedAndDeactivatedInstancesRaiseNothing)
{
    struct Case {
        const char* name;
        uint32_t flag;
    };
    for (const Case& c : {Case{"destroyed", INSTFLAG_DESTROYED}, Case{"deactivated", INSTFLAG_DEACTIVATED}}) {
        CInstance* a = Place(0, 0.0f, 0.0f);
        CInstance* b = Place(1, 8.0f, 0.0f);
        b->instanceFlags |= c.flag;
        Log().clear();
        HandleCollision();
        EXPECT_TRUE(Log().empty()) << c.name;
        a->instanceFlags |= INSTFLAG_DESTROYED;
        b->instanceFlags |= INSTFLAG_DESTROYED;
    }
}

TEST_F(CollisionEventTest, AnimatedPreciseMasksAreExaminedAgainWithoutMoving)
{
    CObjectDef* animated = BoxDef(3, -1, OBJDEF_COLLISION);
    animated->spriteIndex = collision_test::kPreciseSprite;
    CInstance* still = Place(3, 300.0f, 0.0f);
    CInstance* plain = Place(0, 400.0f, 0.0f);
    Collision_FlushPending();
    EXPECT_TRUE(still->instanceFlags & INSTFLAG_PRECISE);
    HandleCollision();
    EXPECT_TRUE(Collision_IsMoved(still));
    EXPECT_FALSE(Collision_IsMoved(plain));
    HandleCollision();
    EXPECT_TRUE(Collision_IsMoved(still));
}

TEST_F(CollisionEventTest, ThePhaseIsAProfilerSection)
{
    static std::vector<std::pair<int32_t, int32_t>> pushed;
    static int32_t depth = 0;
    pushed.clear();
    depth = 0;
    const ProfilerTestProbe savedProbe = g_ProfilerTestProbe;
    g_ProfilerTestProbe.push = [](int32_t kind, int32_t id) {
        pushed.emplace_back(kind, id);
        ++depth;
    };
    g_ProfilerTestProbe.pop = [] { --depth; };
    g_ProfilerActive = true;
    Place(0, 0.0f, 0.0f);
    Place(1, 8.0f, 0.0f);
    HandleCollision();
    g_ProfilerActive = false;
    g_ProfilerTestProbe = savedProbe;
    ASSERT_FALSE(pushed.empty());
    EXPECT_EQ(pushed.front(), (std::pair<int32_t, int32_t>{6, 0})) << "engine phase \"HandleCollision\"";
    EXPECT_EQ(depth, 0);
}

} // namespace
