#include "engine/core/engine_services.h"

#include "engine/core/engine_hooks.h"

int32_t g_RoomCurrent = -1;
int32_t g_RoomPending = ROOM_PENDING_NONE;

const char* g_ShaderErrorName = nullptr;
bool g_ShaderErrorFragment = false;

bool g_QuitRequested = false;

namespace {

const char* NameOrUndefined(const char* name)
{
    return name ? name : "<undefined>";
}

} // namespace

const char* Room_GetName(int32_t index)
{
    return NameOrUndefined(g_EngineHooks.kernel.roomName(index));
}

const char* Object_GetName(int32_t index)
{
    return NameOrUndefined(g_EngineHooks.kernel.objectName(index));
}

const char* TimeLine_GetName(int32_t index)
{
    return NameOrUndefined(g_EngineHooks.kernel.timeLineName(index));
}

void send_WM_QUIT()
{
    g_QuitRequested = true;
    Win_PostQuit();
}

void Win_PostQuit()
{
    g_EngineHooks.kernel.postQuit();
}
