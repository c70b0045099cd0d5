#include "engine/world/event_builtins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/world/game_clock.h"
#include "engine/world/world_test_support.h"
#include "tests/engine/world/builtin_runner.h"

namespace {

using world_test::R;

class EventBuiltinsTest : public world_test::WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        m_clock = g_GameClock;
    }
    void TearDown() override
    {
        g_GameClock = m_clock;
        WorldTest::TearDown();
    }

    static RValue Call(BuiltinRoutine routine, std::vector<RValue> args, CInstance* self = nullptr)
    {
        RValue result;
        BuiltinNameScope scope("event");
        routine(&result, self, self, int32_t(args.size()), args.data());
        return result;
    }

    CGameClock m_clock;
};

// A (0) with user event 3 (row 1) and Create (row 2); B (1), child of A,
// with its own Create (row 3); C (2) without a parent, with Create (row 4).
TEST_F(EventBuiltinsTest, UserEventsAndInheritedEvents)
{
    CObjectDef* a = Def(0);
    AddEvent(a, EVENT_OTHER, 13, 1);
    AddEvent(a, EVENT_CREATE, 0, 2);
    AddEvent(Def(1, 0), EVENT_CREATE, 0, 3);
    AddEvent(Def(2), EVENT_CREATE, 0, 4);
    Link();
    Object_BuildEventLists();
    CInstance* b = New(1);
    CInstance* c = New(2);

    Call(F_event_user, {R(3)}, b);
    ASSERT_EQ(world_test::LoggedRows(), std::vector<int32_t>{1});
    EXPECT_EQ(world_test::Log()[0].number, 13);

    world_test::Log().clear();
    event_type = EVENT_CREATE;
    event_number = 0;
    event_object = 1;
    Call(F_event_inherited, {}, b);
    EXPECT_EQ(world_test::LoggedRows(), std::vector<int32_t>{2}) << "the parent's Create";

    world_test::Log().clear();
    Direct_event_inherited(b, b);
    EXPECT_EQ(world_test::LoggedRows(), std::vector<int32_t>{2}) << "the direct form of compiled code";

    world_test::Log().clear();
    event_object = 2;
    Call(F_event_inherited, {}, c);
    EXPECT_TRUE(world_test::Log().empty()) << "no parent: nothing";

    world_test::Log().clear();
    Call(F_event_perform_object, {R(0), R(EVENT_CREATE), R(0)}, c);
    EXPECT_EQ(world_test::LoggedSelves(), std::vector<int32_t>{c->id});
    EXPECT_EQ(world_test::LoggedRows(), std::vector<int32_t>{2});
}

TEST_F(EventBuiltinsTest, Alarms)
{
    Def(0);
    CInstance* a = New(0);
    Call(F_alarm_set, {R(2), R(30)}, a);
    EXPECT_EQ(Call(F_alarm_get, {R(2)}, a).val, 30);
    EXPECT_EQ(Call(F_alarm_get, {R(12)}, a).val, -1);
    Call(F_alarm_set, {R(-1), R(5)}, a); // ignored
}

TEST_F(EventBuiltinsTest, GameSpeedInFramesOrMicroseconds)
{
    Call(F_game_set_speed, {R(16666), R(1)});
    EXPECT_NEAR(g_GameClock.targetRate, 60.0024, 1e-4);
    EXPECT_NEAR(Call(F_game_get_speed, {R(0)}).val, 60.0024, 1e-4);
    EXPECT_NEAR(Call(F_game_get_speed, {R(1)}).val, 16666, 1e-6);
    Call(F_game_set_speed, {R(30), R(0)});
    EXPECT_EQ(Call(F_game_get_speed, {R(0)}).val, 30);
    Call(F_game_set_speed, {R(25), R(7)});
    EXPECT_EQ(Call(F_game_get_speed, {R(0)}).val, 30) << "another type changes nothing";
    Call(F_game_set_speed, {R(0), R(0)});
    EXPECT_EQ(Call(F_game_get_speed, {R(0)}).val, 0) << "free running";

    std::string raised;
    try {
        Call(F_game_set_speed, {R(-1), R(0)});
    } catch (const QXDKLException& e) {
        raised = world_test::RaisedMessage(e);
    }
    EXPECT_EQ(raised, "game_set_speed() - game time can't run backwards");
}

} // namespace
