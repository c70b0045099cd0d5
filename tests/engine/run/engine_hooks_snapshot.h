// Test support: a copy of every hook table that a run of the engine
// (Start_Run) fills as it installs its modules. Tests that run the engine
// take one in SetUp and put it back in TearDown, so later tests in the same
// process see the hooks they set themselves; ResetRunState drops the rest
// of what a run leaves behind.
#pragma once

#include "engine/core/compiled_code.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/engine_services.h"
#include "engine/core/error.h"
#include "engine/graphics/camera_manager.h"
#include "engine/input/input_latch.h"
#include "engine/run/command_line.h"
#include "engine/run/frame_loop.h"
#include "engine/data/game_file.h"
#include "engine/run/game_options.h"
#include "engine/data/gen8.h"
#include "engine/run/startup_services.h"
#include "engine/runtime/step.h"
#include "engine/world/instance_commands.h"
#include "engine/runtime/room_switch.h"
#include "engine/world/room.h"

struct EngineHooksSnapshot {
    StartupServices startup = g_StartupServices;
    StepHooks step = g_StepHooks;
    FrameLoopHooks frame = g_FrameLoopHooks;
    RoomSwitchHooks roomSwitch = g_RoomSwitchHooks;
    EngineHooks engine = g_EngineHooks;
    OptionHooks options = g_OptionHooks;
    IOHooks io = g_IOHooks;

    void Restore() const
    {
        g_StartupServices = startup;
        g_StepHooks = step;
        g_FrameLoopHooks = frame;
        g_RoomSwitchHooks = roomSwitch;
        g_EngineHooks = engine;
        g_OptionHooks = options;
        g_IOHooks = io;
    }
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
