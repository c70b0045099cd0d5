#include "engine/scene/legacy_background_draw.h"

#include <algorithm>

#include "engine/core/room_settings.h"
#include "engine/assets/background.h"
#include "engine/graphics/camera_manager.h"
#include "engine/graphics/graphics_services.h"
#include "engine/world/room.h"

namespace {

// Whether [position, position + extent) (extent may be negative) meets
// [low, high). An extent of 0 (a background of unknown size) always meets.
bool AxisMeets(float position, float extent, int32_t low, int32_t high)
{
    if (extent == 0.0f) return true;
    const float a = std::min(position, position + extent), b = std::max(position, position + extent);
    return b > float(low) && a < float(high);
}

// A 3-D camera's view rectangle is not what it sees: nothing is culled then.
bool ViewRectangleIsExact()
{
    const CCamera* camera = g_CameraManager.GetActiveCamera();
    return !(Game_Version2Flag && camera && !camera->Is2D());
}

} // namespace

bool Draw_RoomBackground(const RoomBackground& slot, const DrawRect& view)
{
    if (!slot.visible) return false;
    const CBackground* background = Background_Get(slot.index);
    if (!background) return false;
    if (ViewRectangleIsExact()) {
        const float width = float(background->GetWidth()) * slot.xscale;
        const float height = float(background->GetHeight()) * slot.yscale;
        if (!slot.htiled && !AxisMeets(slot.x, width, view.left, view.right)) return false;
        if (!slot.vtiled && !AxisMeets(slot.y, height, view.top, view.bottom)) return false;
    }
    return background->DrawTiled(slot.x, slot.y, slot.xscale, slot.yscale, slot.htiled, slot.vtiled,
                                 float(view.left), float(view.top), float(view.right - view.left),
                                 float(view.bottom - view.top), uint32_t(slot.blend) & 0xFFFFFFu, slot.alpha);
}

void Draw_LegacyBackground(int32_t index, const DrawRect& view)
{
    if (index < 0 || index >= ROOM_BACKGROUND_COUNT || !g_RunRoom) return;
    Draw_RoomBackground(g_RunRoom->backgrounds[index], view);
}
