#include "engine/runtime/game_builtins.h"

#include "engine/core/argument_checks.h"
#include "engine/core/conversions.h"
#include "engine/core/rvalue.h"
#include "engine/runtime/game_save.h"
#include "engine/runtime/room_change.h"
#include "engine/world/room.h"

namespace {

// The game ends unless its game-end code is running already.
void EndGame(bool hasCode, int32_t code)
{
    if (hasCode) Command_SetExitCode(code);
    if (!Command_IsGameEnding()) Command_GameEnd();
}

} // namespace

void Direct_game_end(int32_t argc, RValue* args)
{
    EndGame(argc >= 1, argc >= 1 ? RValue_ToInt32(args[0]) : 0);
}

void Direct_game_restart()
{
    Command_GameRestart();
}

void F_room_goto(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (!Arg_AtLeast(argc, 1)) return;
    Room_RequestChange(QXGI32(args, 0));
}

void F_room_goto_previous(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    Command_RoomGotoPrevious();
}

void F_room_goto_next(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    Command_RoomGotoNext();
}

void F_room_previous(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_AtLeast(argc, 1)) return;
    const int32_t room = QXGI32(args, 0);
    if (Room_Exists(room) && room != Room_First()) RValue_SetReal(result, Room_Previous(room));
}

void F_room_next(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_AtLeast(argc, 1)) return;
    const int32_t room = QXGI32(args, 0);
    if (Room_Exists(room) && room != Room_Last()) RValue_SetReal(result, Room_Next(room));
}

void F_room_restart(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    Command_RoomRestart();
}

void F_game_end(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    EndGame(argc >= 1, argc >= 1 ? QXGI32(args, 0) : 0);
}

void F_game_restart(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    Command_GameRestart();
}

void F_game_load(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (Arg_AtLeast(argc, 1)) Game_LoadFromFile(QXGS(args, 0));
}

void F_game_save(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (Arg_AtLeast(argc, 1)) Game_SaveToFile(QXGS(args, 0));
}

void F_game_save_buffer(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (Arg_AtLeast(argc, 1)) Game_SaveToBuffer(QXGI32(args, 0));
}

void F_game_load_buffer(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (Arg_AtLeast(argc, 1)) Game_LoadFromBuffer(QXGI32(args, 0));
}

void F_transition_define(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(result, -1.0);
}

void F_transition_exists(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(result, -1.0);
}
