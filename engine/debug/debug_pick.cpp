#include "engine/debug/debug_pick.h"

#include "engine/graphics/view_mapping.h"
#include "engine/input/input_latch.h"
#include "engine/world/instance.h"
#include "engine/world/instance_list.h"
#include "engine/world/room.h"

namespace {

bool g_lastPickMode = false;

} // namespace

int32_t Debug_PickInstanceAt(const InstanceList& list, float x, float y)
{
    for (CInstance* instance = list.head; instance; instance = instance->roomNext) {
        if (instance->instanceFlags & (INSTFLAG_DESTROYED | INSTFLAG_DEACTIVATED)) continue;
        if (instance->CollisionPoint(x, y, true)) return instance->id;
    }
    return -1;
}

int32_t Debug_PickInstance(bool pickMode)
{
    const bool switchedOn = pickMode && !g_lastPickMode;
    g_lastPickMode = pickMode;
    if (!switchedOn || !g_RunRoom) return -1;
    const IOFrameState& io = IO_GetFrameState();
    int32_t x = 0, y = 0;
    Window_ToRoom(io.deviceX[0], io.deviceY[0], &x, &y);
    return Debug_PickInstanceAt(g_RunRoom->activeInstances, float(x), float(y));
}
