// Event dispatch: per-event object lists, the phase walk with inherited
// events, the 32-deep nesting limit, the room-change gate, the all-instances
// walk and timeline moments.
#include "engine/world/event_dispatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/world/timeline.h"
#include "engine/data/gen8.h"
#include "engine/world/world_test_support.h"
#include "engine/world/room.h"

namespace world_test {
namespace {

using EventDispatchTest = WorldTest;

constexpr int32_t kUserEvent = 10; // Other (7, 10): User Defined 0

TEST_F(EventDispatchTest, ChildWithoutItsOwnStepRunsTheParentsUnderTheParent)
{
    CObjectDef* g = Def(0);
    CObjectDef* p = Def(1, 0);
    Def(2, 1); // C: no Step of its own
    CObjectDef* q = Def(3);
    AddEvent(g, EVENT_STEP, 0, 1);
    AddEvent(p, EVENT_STEP, 0, 2);
    AddEvent(q, EVENT_DRAW, 0, 3);
    Link();
    Object_BuildEventLists();
    CInstance* ig = New(0);
    CInstance* ip = New(1);
    CInstance* ic = New(2);
    New(3);

    event_type = 99;
    event_object = 98;
    event_number = 97;
    Perform_Event(EVENT_STEP, 0);

    // Objects in ascending index, each instance once, under its own object.
    ASSERT_EQ(Log().size(), 3u);
    const struct {
        int32_t self;
        int32_t row;
        int32_t object;
    } expected[] = {{ig->id, 1, 0}, {ip->id, 2, 1}, {ic->id, 2, 1}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Log()[i].self, expected[i].self);
        EXPECT_EQ(Log()[i].row, expected[i].row);
        EXPECT_EQ(Log()[i].object, expected[i].object);
        EXPECT_EQ(Log()[i].type, EVENT_STEP);
        EXPECT_EQ(Log()[i].number, 0);
        EXPECT_EQ(Log()[i].depth, 1);
    }
    EXPECT_EQ(event_type, 99);
    EXPECT_EQ(event_object, 98);
    EXPECT_EQ(event_number, 97);
}

TEST_F(EventDispatchTest, RowsHoldObjectsWithTheEventInAscendingOrder)
{
    CObjectDef* a = Def(0);
    CObjectDef* b = Def(1, 0);
    Def(2);
    CObjectDef* d = Def(5, 1);
    AddEvent(a, EVENT_ALARM, 12, 0);
    AddEvent(b, EVENT_KEYPRESS, 128, 0);
    AddEvent(d, EVENT_KEYPRESS, 200, 0);
    AddEvent(d, EVENT_DRAW, 77, 0);
    AddEvent(a, EVENT_COLLISION, 2, 0);
    Link();
    Object_BuildEventLists();

    using Row = std::vector<int32_t>;
    const struct {
        const char* name;
        int32_t type;
        int32_t subtype;
        Row expected;
    } cases[] = {
        {"last alarm row, inherited down the chain", EVENT_ALARM, 12, {0, 1, 5}},
        {"key row 128 is built", EVENT_KEYPRESS, 128, {1, 5}},
        {"key rows stop at 128", EVENT_KEYPRESS, 200, {}},
        {"last draw row", EVENT_DRAW, 77, {5}},
        {"collision rows stay empty", EVENT_COLLISION, 2, {}},
        {"outside the table", 15, 0, {}},
        {"negative subtype", EVENT_STEP, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::span<const int32_t> row = Object_GetEventList(c.type, c.subtype);
        EXPECT_EQ(Row(row.begin(), row.end()), c.expected);
    }
}

// Row 5 re-enters the user event on its own instance until `remaining` runs out.
int32_t g_Remaining = 0;

void Recurse(CInstance* self, int32_t row)
{
    if (row == 5 && g_Remaining-- > 0) PerformEventRun(self, self, self->objectIndex, EVENT_OTHER, kUserEvent);
}

TEST_F(EventDispatchTest, ThirtyTwoNestedEventsRunAndTheThirtyThirdRaises)
{
    AddEvent(Def(0), EVENT_OTHER, kUserEvent, 5);
    CInstance* self = New(0);
    Actions().onRun = Recurse;
    event_type = 42;

    g_Remaining = EVENT_MAX_NESTING - 1;
    PerformEventRun(self, self, 0, EVENT_OTHER, kUserEvent);
    ASSERT_EQ(Log().size(), size_t(EVENT_MAX_NESTING));
    EXPECT_EQ(Log().back().depth, EVENT_MAX_NESTING);
    EXPECT_EQ(Event_GetNestingDepth(), 0);

    Log().clear();
    g_Remaining = EVENT_MAX_NESTING;
    std::string message = "<nothing raised>";
    try {
        PerformEventRun(self, self, 0, EVENT_OTHER, kUserEvent);
    } catch (const QXDKLException& exception) {
        message = RaisedMessage(exception);
    }
    EXPECT_EQ(message,
              "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting");
    EXPECT_EQ(Log().size(), size_t(EVENT_MAX_NESTING));
    // The exception left every level: depth and event values are back.
    EXPECT_EQ(Event_GetNestingDepth(), 0);
    EXPECT_EQ(event_type, 42);

    // Silenced: the 33rd level is simply not run.
    Log().clear();
    g_Remaining = EVENT_MAX_NESTING + 5;
    g_ErrorState.silenced = true;
    PerformEventRun(self, self, 0, EVENT_OTHER, kUserEvent);
    EXPECT_EQ(Log().size(), size_t(EVENT_MAX_NESTING));
    EXPECT_TRUE(g_ErrorState.raised);
    EXPECT_EQ(Event_GetNestingDepth(), 0);
}

TEST_F(EventDispatchTest, PhaseSkipsDestroyedDeactivatedAndNewerInstances)
{
    AddEvent(Def(0), EVENT_STEP, 0, 0);
    Object_BuildEventLists();
    CInstance* live = New(0);
    New(0)->instanceFlags |= INSTFLAG_DESTROYED;
    New(0)->instanceFlags |= INSTFLAG_DEACTIVATED;
    static CInstance* s_born;
    static EventDispatchTest* s_test;
    s_born = nullptr;
    s_test = this;
    Actions().onRun = [](CInstance*, int32_t) {
        if (!s_born) s_born = s_test->New(0);
    };

    Perform_Event(EVENT_STEP, 0);
    CInstance* born = s_born;
    ASSERT_NE(born, nullptr);
    EXPECT_EQ(LoggedSelves(), (std::vector<int32_t>{live->id}));

    Log().clear();
    Perform_Event(EVENT_STEP, 0);
    EXPECT_EQ(LoggedSelves(), (std::vector<int32_t>{live->id, born->id}));
}

TEST_F(EventDispatchTest, PendingRoomChangeLetsOnlyPersistentCreationAlarmAndOtherEvents)
{
    CObjectDef* def = Def(0);
    for (int32_t type : {EVENT_CREATE, EVENT_DESTROY, EVENT_ALARM, EVENT_STEP, EVENT_OTHER, EVENT_DRAW, EVENT_CLEAN_UP,
                         EVENT_PRE_CREATE, EVENT_KEYPRESS}) {
        AddEvent(def, type, 0, 0);
    }
    CInstance* plain = New(0);
    CInstance* kept = New(0);
    kept->instanceFlags |= INSTFLAG_PERSISTENT;

    enum Where { kPlain, kPersistentInstance, kPersistentRoom, kNoRoom };
    const struct {
        const char* name;
        bool pending;
        Where where;
        int32_t type;
        bool raised;
        bool runs;
    } cases[] = {
        {"no change pending: Step runs", false, kPlain, EVENT_STEP, false, true},
        {"plain instance: no Step", true, kPlain, EVENT_STEP, false, false},
        {"plain instance: no Create", true, kPlain, EVENT_CREATE, false, false},
        {"persistent instance: Alarm", true, kPersistentInstance, EVENT_ALARM, false, true},
        {"persistent instance: Other", true, kPersistentInstance, EVENT_OTHER, false, true},
        {"persistent instance: Destroy", true, kPersistentInstance, EVENT_DESTROY, false, true},
        {"persistent instance: Pre-Create", true, kPersistentInstance, EVENT_PRE_CREATE, false, true},
        {"persistent instance: no Step", true, kPersistentInstance, EVENT_STEP, false, false},
        {"persistent instance: no Draw", true, kPersistentInstance, EVENT_DRAW, false, false},
        {"persistent instance: no Key Press", true, kPersistentInstance, EVENT_KEYPRESS, false, false},
        {"persistent room: Create", true, kPersistentRoom, EVENT_CREATE, false, true},
        {"persistent room: no Step", true, kPersistentRoom, EVENT_STEP, false, false},
        {"Clean Up passes a pending change", true, kPlain, EVENT_CLEAN_UP, false, true},
        {"Clean Up refused after a silenced error", false, kPlain, EVENT_CLEAN_UP, true, false},
        {"a silenced error leaves Step alone", false, kPlain, EVENT_STEP, true, true},
        {"no room: nothing", false, kNoRoom, EVENT_STEP, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log().clear();
        g_RoomPending = c.pending ? 3 : ROOM_PENDING_NONE;
        m_room.persistent = c.where == kPersistentRoom;
        g_RunRoom = c.where == kNoRoom ? nullptr : &m_room;
        g_ErrorState.raised = c.raised;
        CInstance* instance = c.where == kPersistentInstance ? kept : plain;
        PerformEventChecked(instance, instance, 0, c.type, 0);
        EXPECT_EQ(Log().size(), c.runs ? 1u : 0u);
    }
    g_RunRoom = &m_room;
}

TEST_F(EventDispatchTest, AllInstancesRunInDepthOrderWithTiesInCreationOrder)
{
    AddEvent(Def(0), EVENT_OTHER, kUserEvent, 0);
    Def(1); // no such event
    CInstance* deep = New(0, 5.0f);
    CInstance* first = New(0, 0.0f);
    CInstance* second = New(0, 0.0f);
    CInstance* front = New(0, -3.0f);
    CInstance* third = New(0, 0.0f);
    New(1, -10.0f);
    New(0, 1.0f)->instanceFlags |= INSTFLAG_DESTROYED;
    New(0, 1.0f)->instanceFlags |= INSTFLAG_DEACTIVATED;

    PerformEventAll(EVENT_OTHER, kUserEvent);
    EXPECT_EQ(LoggedSelves(), (std::vector<int32_t>{front->id, first->id, second->id, third->id, deep->id}));

    Log().clear();
    g_RoomPending = ROOM_PENDING_QUIT;
    PerformEventAll(EVENT_OTHER, kUserEvent);
    EXPECT_TRUE(Log().empty());
}

TEST_F(EventDispatchTest, TimelineMomentRunsWithTimelineValuesAndRestoresThem)
{
    CObjectDef* def = Def(0);
    // The timeline owns its event records.
    auto* moment = new CEvent();
    moment->owner = 0;
    moment->code = new CCode(4, false);
    (void)def;
    // Timeline 6: moments at 100, 101 and 102; only the last holds an event.
    CTimeLine timeline;
    timeline.moments = {{100, 0}, {101, 0}, {102, reinterpret_cast<uintptr_t>(moment)}};
    TimeLine_Set(6, &timeline);
    CInstance* self = New(0);
    event_type = 1;
    event_object = 2;
    event_number = 3;

    Timeline_PerformMoment(self, self, 6, 2);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].row, 4);
    EXPECT_EQ(Log()[0].type, EVENT_TIMELINE);
    EXPECT_EQ(Log()[0].object, 6);
    EXPECT_EQ(Log()[0].number, 102);
    EXPECT_EQ(event_type, 1);
    EXPECT_EQ(event_object, 2);
    EXPECT_EQ(event_number, 3);

    // An empty moment, a missing timeline and a pending room change run nothing.
    Log().clear();
    Timeline_PerformMoment(self, self, 6, 1);
    Timeline_PerformMoment(self, self, 7, 2);
    g_RoomPending = 0;
    Timeline_PerformMoment(self, self, 6, 2);
    EXPECT_TRUE(Log().empty());
    TimeLine_Set(6, nullptr);
}

TEST_F(EventDispatchTest, CollisionEventsFlagBothObjectsAndPairsAreListedOnce)
{
    const uint64_t savedFeatures = g_GameHeader.functionUseFlags;
    g_GameHeader.functionUseFlags = 0;
    CObjectDef* a = Def(0);
    CObjectDef* b = Def(1);
    CObjectDef* c = Def(2);
    CObjectDef* bystander = Def(3);
    AddEvent(a, EVENT_COLLISION, 1, 0);
    AddEvent(b, EVENT_COLLISION, 0, 0);
    AddEvent(c, EVENT_COLLISION, 2, 0);
    AddEvent(c, EVENT_COLLISION, 9, 0); // no object 9
    Link();

    Object_BuildEventLists();
    for (const CObjectDef* def : {a, b, c}) EXPECT_TRUE(def->flags & OBJDEF_COLLISION) << def->name;
    EXPECT_FALSE(bystander->flags & OBJDEF_COLLISION);
    EXPECT_TRUE(Object_GetCollisionPairs().empty());

    // Pair mode: an object uses physics.
    bystander->usesPhysics = true;
    Object_BuildEventLists();
    const std::vector<CollisionPair>& pairs = Object_GetCollisionPairs();
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].lower, 0);
    EXPECT_EQ(pairs[0].higher, 1);
    EXPECT_EQ(pairs[0].first, a);
    EXPECT_EQ(pairs[0].second, b);
    EXPECT_EQ(pairs[1].lower, 2);
    EXPECT_EQ(pairs[1].higher, 2);
    g_GameHeader.functionUseFlags = savedFeatures;
    Object_FreeEventLists();
}

} // namespace
} // namespace world_test
