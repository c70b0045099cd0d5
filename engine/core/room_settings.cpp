#include "engine/core/room_settings.h"

#include "engine/core/engine_hooks.h"

RoomSettings* Room_GetSettings()
{
    return g_EngineHooks.kernel.runningRoomSettings();
}
