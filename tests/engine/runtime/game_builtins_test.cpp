#include "engine/runtime/game_builtins.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/runtime/room_change.h"
#include "engine/world/room_test_support.h"

namespace {

using room_test::RoomGameTest;

RValue Real(double value)
{
    RValue v;
    v.val = value;
    v.kind = VALUE_REAL;
    return v;
}

double Call(BuiltinRoutine routine, std::vector<RValue> args)
{
    RValue result;
    BuiltinNameScope scope("test");
    routine(&result, nullptr, nullptr, int32_t(args.size()), args.data());
    return result.Kind() == VALUE_REAL ? result.val : -999;
}

class GameBuiltinsTest : public RoomGameTest {};

// Rooms 0, 1 and 2 in the order 2, 0, 1.
TEST_F(GameBuiltinsTest, RoomOrderQueriesAnswerMinusOneAtTheEnds)
{
    DataFileHeader header;
    header.roomOrder = {2, 0, 1};
    ASSERT_TRUE(Load(Game({}, {{.name = "a"}, {.name = "b"}, {.name = "c"}}, header)));
    struct Case {
        BuiltinRoutine routine;
        double room;
        double answer;
    };
    const Case cases[] = {
        {F_room_next, 2, 0}, {F_room_next, 0, 1}, {F_room_next, 1, -1}, {F_room_next, 7, -1},
        {F_room_previous, 1, 0}, {F_room_previous, 2, -1}, {F_room_previous, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call(c.routine, {Real(c.room)}), c.answer) << c.room;
    }
    EXPECT_EQ(Call(F_transition_define, {Real(1), Real(2)}), -1);
    EXPECT_EQ(Call(F_transition_exists, {Real(1)}), -1);

    Call(F_room_goto, {Real(1)});
    EXPECT_EQ(g_RoomPending, 1);
}

TEST_F(GameBuiltinsTest, GameEndKeepsItsExitCode)
{
    ASSERT_TRUE(Load(Game({}, {{.name = "a"}})));
    Command_SetExitCode(0);
    Call(F_game_end, {Real(3)});
    EXPECT_EQ(Command_GetExitCode(), 3);
    EXPECT_EQ(g_RoomPending, ROOM_PENDING_END);
    g_RoomPending = ROOM_PENDING_NONE;
    Call(F_game_end, {});
    EXPECT_EQ(Command_GetExitCode(), 3) << "without an argument the code stays";
    EXPECT_EQ(g_RoomPending, ROOM_PENDING_END);
    RValue code = Real(9.7);
    Direct_game_end(1, &code);
    EXPECT_EQ(Command_GetExitCode(), 9) << "the direct form reads the code as an int32";
    Command_SetExitCode(0);
    Command_TestResetGameEnd();
}

} // namespace
