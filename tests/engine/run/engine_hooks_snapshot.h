// Test support: a copy of the hooks that a run of the engine (Start_Run)
// installs. Tests that run the engine take one in SetUp and put it back in
// TearDown, so later tests in the same process see the hooks they set
// themselves; ResetRunState drops the rest of what a run leaves behind.
#pragma once

#include "engine/core/compiled_code.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/engine_services.h"
#include "engine/core/error.h"
#include "engine/graphics/camera_manager.h"
#include "engine/run/command_line.h"
#include "engine/data/game_file.h"
#include "engine/data/gen8.h"
#include "engine/world/room.h"

struct EngineHooksSnapshot {
    EngineHooks engine = g_EngineHooks;

    void Restore() const { g_EngineHooks = engine; }
};

// The cameras, code table, built-ins, chunk readers, command line, header,
// room state and error state a run sets, back to their start values.
inline void ResetRunState()
{
    g_CameraManager.Clear();
    CompiledCode_SetInfo(nullptr);
    InitDKLFunctions_TestReset();
    Chunk_TestResetRegistrations();
    g_CommandLine = CommandLineSettings{};
    g_GameHeader = GameHeader{};
    g_RoomPending = ROOM_PENDING_NONE;
    g_RoomCurrent = -1;
    String_Release(g_ErrorState.lastError);
    g_ErrorState = ErrorState();
}
