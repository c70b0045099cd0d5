#include "engine/core/engine_services.h"

EngineServices g_EngineServices;

int32_t g_RoomCurrent = -1;
int32_t g_RoomPending = ROOM_PENDING_NONE;

const char* g_ShaderErrorName = nullptr;
bool g_ShaderErrorFragment = false;

bool g_QuitRequested = false;

namespace {

const char* NameOrUndefined(ResourceNameHook hook, int32_t index)
{
    const char* name = hook ? hook(index) : nullptr;
    return name ? name : "<undefined>";
}

} // namespace

const char* Room_GetName(int32_t index)
{
    return NameOrUndefined(g_EngineServices.roomName, index);
}

const char* Object_GetName(int32_t index)
{
    return NameOrUndefined(g_EngineServices.objectName, index);
}

const char* TimeLine_GetName(int32_t index)
{
    return NameOrUndefined(g_EngineServices.timeLineName, index);
}

void send_WM_QUIT()
{
    g_QuitRequested = true;
    if (g_EngineServices.postQuit) g_EngineServices.postQuit();
}
