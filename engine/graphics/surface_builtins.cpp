// The surface_* and draw_surface* built-ins. Results are reals (bools as 1
// and 0) except surface_get_texture's pointer; a draw_surface* built-in
// leaves its result as the dispatcher preset it. Ids, sizes and colours are
// read with QXGI32, positions, scales, angles and alphas with QXGF.

#include <cstdio>

#include "engine/core/argument_checks.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/room_settings.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/graphics/draw_state.h"
#include "engine/graphics/graphics_services.h"
#include "engine/graphics/surface.h"

namespace {

constexpr const char* NO_SURFACE = "Trying to use non-existing surface.";
constexpr uint32_t WHITE = 0xFFFFFF;

// Queued only for new-format data.
void DebugMessage(const char* format, int32_t a, int32_t b = 0, int32_t c = 0)
{
    if (!Game_Version2Flag) return;
    char text[512];
    std::snprintf(text, sizeof text, format, a, b, c);
    g_EngineHooks.graphics.debugMessage(SURFACE_DEBUG_MESSAGE, text);
}

// The surface named by argument 0, or null after the missing-surface error.
bool SurfaceArg(const RValue* args, int32_t* id)
{
    *id = QXGI32(args, 0);
    if (Surface_Exists(*id)) return true;
    Error_Raise("%s", NO_SURFACE);
    return false;
}

uint32_t Colour(const RValue* args, int32_t i) { return uint32_t(QXGI32(args, i)); }

void F_surface_create(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, -1.0);
    const int32_t width = QXGI32(args, 0);
    const int32_t height = QXGI32(args, 1);
    if (width == 0 || height == 0) {
        Error_Raise("Can't create a surface with either a width or height of 0");
        return;
    }
    const int32_t id = Surface_Create(width, height, -1);
    RValue_SetReal(result, id);
    if (id >= 0) DebugMessage("Create %ix%i surface (id %i)", width, height, id);
}

void F_surface_create_ext(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(result, -1.0);
    Error_Raise("surface_create_ext() not supported");
}

void F_surface_free(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t id = QXGI32(args, 0);
    if (id < 0) return;
    if (Surface_IsOnStack(id)) {
        Error_Raise("Surface in use via surface_set_target(). It can not be freed until it has been removed from the "
                    "surface stack.");
        return;
    }
    Surface_Free(id, false);
    DebugMessage("Free surface (id %i)", id);
}

void F_surface_exists(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, Surface_Exists(QXGI32(args, 0)) ? 1.0 : 0.0);
}

void F_surface_resize(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t id = QXGI32(args, 0);
    const int32_t width = QXGI32(args, 1);
    const int32_t height = QXGI32(args, 2);
    if (width < 1 || width > SURFACE_MAX_RESIZE || height < 1 || height > SURFACE_MAX_RESIZE) {
        Error_Raise("Invalid surface dimensions");
        return;
    }
    if (id == Surface_GetApplicationSurface()) {
        g_SurfaceState.appRequestedWidth = width;
        g_SurfaceState.appRequestedHeight = height;
        g_SurfaceState.appResizePending = true;
        RValue_SetReal(result, 1.0);
        return;
    }
    if (!Surface_Exists(id)) {
        Error_Raise("Surface does not exist");
        return;
    }
    if (Surface_Resize(id, width, height)) {
        RValue_SetReal(result, 1.0);
        DebugMessage("Resize surface to %ix%i (id %i)", width, height, id);
    }
}

void F_surface_get_width(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, Surface_GetWidth(QXGI32(args, 0)));
}

void F_surface_get_height(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, Surface_GetHeight(QXGI32(args, 0)));
}

void F_surface_get_texture(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_Release(result);
    result->ptr = reinterpret_cast<void*>(intptr_t(Surface_GetTexture(QXGI32(args, 0))));
    result->kind = VALUE_PTR;
}

// The pixel 0xAABBGGRR; 0 when the read-back fails.
bool ReadPixel(const RValue* args, uint32_t* pixel)
{
    int32_t id = -1;
    if (!SurfaceArg(args, &id)) return false;
    const std::vector<uint32_t> pixels = Surface_ReadPixels(id, QXGI32(args, 1), QXGI32(args, 2), 1, 1);
    *pixel = pixels.empty() ? 0 : pixels[0];
    return true;
}

void F_surface_getpixel(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    uint32_t pixel = 0;
    if (ReadPixel(args, &pixel)) RValue_SetReal(result, pixel & 0xFFFFFFu);
}

void F_surface_getpixel_ext(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    uint32_t pixel = 0;
    if (ReadPixel(args, &pixel)) RValue_SetReal(result, pixel);
}

void F_surface_set_target(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, Surface_PushTarget(0, QXGI32(args, 0)) ? 1.0 : 0.0);
}

void F_surface_set_target_ext(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, Surface_PushTarget(QXGI32(args, 0), QXGI32(args, 1)) ? 1.0 : 0.0);
}

void F_surface_reset_target(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(result, Surface_PopTarget() ? 1.0 : 0.0);
}

void F_surface_get_target(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(result, Surface_GetTarget());
}

void F_surface_get_target_ext(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, Surface_GetTargetExt(QXGI32(args, 0)));
}

void F_surface_depth_disable(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    g_SurfaceState.depthEnabled = !QXGB(args, 0);
}

void F_surface_get_depth_disable(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(result, g_SurfaceState.depthEnabled ? 0.0 : 1.0);
}

void F_surface_copy(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t destination = QXGI32(args, 0);
    const int32_t source = QXGI32(args, 3);
    const float x = QXGF(args, 1), y = QXGF(args, 2);
    Surface_Copy(destination, x, y, source, 0.0f, 0.0f, float(Surface_GetWidth(source)),
                 float(Surface_GetHeight(source)));
}

void F_surface_copy_part(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    Surface_Copy(QXGI32(args, 0), QXGF(args, 1), QXGF(args, 2), QXGI32(args, 3), QXGF(args, 4), QXGF(args, 5),
                 QXGF(args, 6), QXGF(args, 7));
}

void F_draw_surface(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t id = -1;
    if (SurfaceArg(args, &id)) Surface_DrawSimple(id, QXGF(args, 1), QXGF(args, 2));
}

void F_draw_surface_ext(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t id = -1;
    if (!SurfaceArg(args, &id)) return;
    Surface_DrawExt(id, QXGF(args, 1), QXGF(args, 2), QXGF(args, 3), QXGF(args, 4), QXGF(args, 5), Colour(args, 6),
                    QXGF(args, 7));
}

void F_draw_surface_general(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t id = -1;
    if (!SurfaceArg(args, &id)) return;
    Surface_DrawGeneral(id, QXGF(args, 1), QXGF(args, 2), QXGF(args, 3), QXGF(args, 4), QXGF(args, 5), QXGF(args, 6),
                        QXGF(args, 7), QXGF(args, 8), QXGF(args, 9), Colour(args, 10), Colour(args, 11),
                        Colour(args, 12), Colour(args, 13), QXGF(args, 14));
}

void F_draw_surface_part(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t id = -1;
    if (!SurfaceArg(args, &id)) return;
    Surface_DrawPart(id, QXGF(args, 1), QXGF(args, 2), QXGF(args, 3), QXGF(args, 4), QXGF(args, 5), QXGF(args, 6),
                     1.0f, 1.0f, WHITE, DrawState_GetAlpha());
}

void F_draw_surface_part_ext(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t id = -1;
    if (!SurfaceArg(args, &id)) return;
    Surface_DrawPart(id, QXGF(args, 1), QXGF(args, 2), QXGF(args, 3), QXGF(args, 4), QXGF(args, 5), QXGF(args, 6),
                     QXGF(args, 7), QXGF(args, 8), Colour(args, 9), QXGF(args, 10));
}

void F_draw_surface_stretched(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t id = -1;
    if (!SurfaceArg(args, &id)) return;
    Surface_DrawStretched(id, QXGF(args, 1), QXGF(args, 2), QXGF(args, 3), QXGF(args, 4), WHITE, DrawState_GetAlpha());
}

void F_draw_surface_stretched_ext(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t id = -1;
    if (!SurfaceArg(args, &id)) return;
    Surface_DrawStretched(id, QXGF(args, 1), QXGF(args, 2), QXGF(args, 3), QXGF(args, 4), Colour(args, 5),
                          QXGF(args, 6));
}

// Over the running room's area; nothing without a room.
void DrawTiled(const RValue* args, float xscale, float yscale, uint32_t colour, float alpha)
{
    const int32_t id = QXGI32(args, 0);
    const RoomSettings* room = Room_GetSettings();
    if (!room) return;
    Surface_DrawTiled(id, QXGF(args, 1), QXGF(args, 2), xscale, yscale, true, true, 0.0f, 0.0f, float(room->width),
                      float(room->height), colour, alpha);
}

void F_draw_surface_tiled(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t id = -1;
    if (SurfaceArg(args, &id)) DrawTiled(args, 1.0f, 1.0f, WHITE, DrawState_GetAlpha());
}

void F_draw_surface_tiled_ext(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t id = -1;
    if (SurfaceArg(args, &id)) DrawTiled(args, QXGF(args, 3), QXGF(args, 4), Colour(args, 5), QXGF(args, 6));
}

} // namespace

void Surface_RegisterFunctions()
{
    // surface_save and surface_save_part join when the PNG file writer exists.
    static const BuiltinTableRow entries[] = {
        {"surface_create", F_surface_create, 2},
        {"surface_create_ext", F_surface_create_ext, 3},
        {"surface_free", F_surface_free, 1},
        {"surface_exists", F_surface_exists, 1},
        {"surface_resize", F_surface_resize, 3},
        {"surface_get_width", F_surface_get_width, 1},
        {"surface_get_height", F_surface_get_height, 1},
        {"surface_get_texture", F_surface_get_texture, 1},
        {"surface_set_target", F_surface_set_target, 1},
        {"surface_set_target_ext", F_surface_set_target_ext, 2},
        {"surface_reset_target", F_surface_reset_target, 0},
        {"surface_get_target", F_surface_get_target, 0},
        {"surface_get_target_ext", F_surface_get_target_ext, 1},
        {"surface_depth_disable", F_surface_depth_disable, 1},
        {"surface_get_depth_disable", F_surface_get_depth_disable, 0},
        {"draw_surface", F_draw_surface, 3},
        {"draw_surface_ext", F_draw_surface_ext, 8},
        {"draw_surface_general", F_draw_surface_general, 15},
        {"draw_surface_part", F_draw_surface_part, 7},
        {"draw_surface_part_ext", F_draw_surface_part_ext, 11},
        {"draw_surface_stretched", F_draw_surface_stretched, 5},
        {"draw_surface_stretched_ext", F_draw_surface_stretched_ext, 7},
        {"draw_surface_tiled", F_draw_surface_tiled, 3},
        {"draw_surface_tiled_ext", F_draw_surface_tiled_ext, 7},
        {"surface_getpixel", F_surface_getpixel, 3},
        {"surface_getpixel_ext", F_surface_getpixel_ext, 3},
        {"surface_copy", F_surface_copy, 4},
        {"surface_copy_part", F_surface_copy_part, 8},
    };
    Function_AddTable(entries);
}
