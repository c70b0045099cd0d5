// The room and game built-ins of the game group: room requests
// (room_goto, room_goto_next, room_goto_previous, room_restart), the room
// order queries (room_next, room_previous), game_end with its exit code,
// game_restart, the saved-game built-ins and the two transition stubs.
// None switches rooms at once: each writes the pending room code, which the
// frame loop acts on after the frame. The Direct_ forms are what compiled
// code calls instead of the table. Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/function_table.h"

// ([exit code]): the code read as int32; nothing more while the game-end
// code runs.
void Direct_game_end(int32_t argc, RValue* args);
void Direct_game_restart();

ENGINE_BUILTIN(room_goto);
ENGINE_BUILTIN(room_goto_previous);
ENGINE_BUILTIN(room_goto_next);
// (room): the room before / after it in the room order; -1 for the first /
// last room or a room that does not exist.
ENGINE_BUILTIN(room_previous);
ENGINE_BUILTIN(room_next);
ENGINE_BUILTIN(room_restart);
ENGINE_BUILTIN(game_end);
ENGINE_BUILTIN(game_restart);
ENGINE_BUILTIN(game_load);
ENGINE_BUILTIN(game_save);
ENGINE_BUILTIN(game_save_buffer);
ENGINE_BUILTIN(game_load_buffer);
// Nothing; -1.
ENGINE_BUILTIN(transition_define);
ENGINE_BUILTIN(transition_exists);
