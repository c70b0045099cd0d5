// Room changes and game end requests: the cores of room_goto_next,
// room_goto_previous, room_restart, game_end and game_restart. None of them
// switches rooms: each writes the pending room code (a room index, -100 end,
// -200 restart), which the frame loop acts on after the frame; the last
// request of a step wins. A room index that names no room is refused before
// it becomes pending: the runtime error "Unexisting room number: %d" is
// raised and, when errors are silenced, the code becomes -400 (quit). Every
// request resets transition_kind to 0. Room_RequestChange is room_goto's
// core, which the room variable's setter also runs. The debugger (above this
// layer) is asked through g_EngineHooks.runtime. Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t ROOM_PENDING_END = -100;
constexpr int32_t ROOM_PENDING_RESTART = -200;
constexpr int32_t ROOM_PENDING_LOAD = -300;

// Pending = index when a room exists there; otherwise the error, and -400
// when the raise returns.
void Room_RequestChange(int32_t index);
void Command_RoomGotoNext();
void Command_RoomGotoPrevious();
void Command_RoomRestart();
// Runs the data file's game-end code entries once per process (global
// object as self and other), then requests the end. Nothing while the
// debugger holds the game paused.
void Command_GameEnd();
// Requests a restart; "Game restarted" to the debugger (major version 2 or
// more, debugging allowed).
void Command_GameRestart();
// Set while the game-end code runs (the game_end built-in then does nothing).
bool Command_IsGameEnding();
// The exit code game_end gave the process; 0 until one is given. Start-up
// clears it once per process.
void Command_SetExitCode(int32_t code);
int32_t Command_GetExitCode();

#ifdef ENGINE_TESTING_HOOKS
// The game-end code may run again.
void Command_TestResetGameEnd();
#endif
