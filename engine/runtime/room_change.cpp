#include "engine/runtime/room_change.h"

#include "engine/core/code.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/engine_services.h"
#include "engine/core/engine_variables.h"
#include "engine/core/error.h"
#include "engine/core/global_scope.h"
#include "engine/data/code_binding.h"
#include "engine/data/gen8.h"
#include "engine/world/room.h"

namespace {

constexpr int32_t kDebugMessageGameFlow = 2;

bool g_GameEnding = false;
bool g_GameEndCodeRan = false; // the list runs once per process
int32_t g_ExitCode = 0;

// Clears the flag on every exit, a passing script exception included.
struct GameEndingScope {
    GameEndingScope() { g_GameEnding = true; }
    ~GameEndingScope() { g_GameEnding = false; }
    GameEndingScope(const GameEndingScope&) = delete;
    GameEndingScope& operator=(const GameEndingScope&) = delete;
};

void RunGameEndCode()
{
    if (g_GameEndCodeRan) return;
    QXObjectBase* global = Global_GetObject();
    for (int32_t index : Code_GetGameEndList()) {
        CCode code(index, false);
        RValue result;
        Code_Execute(global, global, &code, &result, 0);
    }
    g_GameEndCodeRan = true;
}

// The error for a request that names no room; -400 when the raise returns.
void RefuseRequest(const char* message)
{
    Error_Raise("%s", message);
    g_RoomPending = ROOM_PENDING_QUIT;
}

} // namespace

void Room_RequestChange(int32_t index)
{
    g_ClassicGameValues.transitionKind = 0;
    if (!Room_Get(index)) {
        Error_Raise("Unexisting room number: %d", index);
        g_RoomPending = ROOM_PENDING_QUIT;
        return;
    }
    g_RoomPending = index;
}

void Command_RoomGotoNext()
{
    if (g_RoomCurrent == Room_Last()) {
        RefuseRequest("Moving to next room after the last room.");
        return;
    }
    Room_RequestChange(Room_Next(g_RoomCurrent));
}

void Command_RoomGotoPrevious()
{
    if (g_RoomCurrent == Room_First()) {
        RefuseRequest("Moving to previous room before the first room.");
        return;
    }
    Room_RequestChange(Room_Previous(g_RoomCurrent));
}

void Command_RoomRestart()
{
    Room_RequestChange(g_RoomCurrent);
}

void Command_GameEnd()
{
    if (g_EngineHooks.runtime.debuggerPaused()) return;
    {
        GameEndingScope ending;
        RunGameEndCode();
    }
    g_RoomPending = ROOM_PENDING_END;
}

void Command_GameRestart()
{
    g_RoomPending = ROOM_PENDING_RESTART;
    if (g_GameHeader.majorVersion >= 2 && !g_GameHeader.noDebug) {
        g_EngineHooks.runtime.debugQueueMessage(kDebugMessageGameFlow, "Game restarted");
    }
}

bool Command_IsGameEnding()
{
    return g_GameEnding;
}

void Command_SetExitCode(int32_t code)
{
    g_ExitCode = code;
}

int32_t Command_GetExitCode()
{
    return g_ExitCode;
}

#ifdef ENGINE_TESTING_HOOKS
void Command_TestResetGameEnd()
{
    g_GameEndCodeRan = false;
    g_GameEnding = false;
}
#endif
