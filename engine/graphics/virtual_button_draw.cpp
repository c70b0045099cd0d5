#include "engine/graphics/virtual_button_draw.h"

#include "engine/graphics/application_surface.h"
#include "engine/graphics/display.h"
#include "engine/graphics/graphics_backend.h"
#include "engine/graphics/gui_view.h"
#include "engine/graphics/matrix.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/state_objects.h"
#include "engine/graphics/transform.h"
#include "engine/graphics/vertex_batch.h"
#include "engine/input/virtual_buttons.h"

namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr float kDepth = 0.5f;
constexpr int32_t kVerticesPerButton = 6;

bool Visible(const VirtualButton& b) { return (b.flags & VIRTUAL_BUTTON_VISIBLE) != 0; }

struct WindowMap {
    float guiWidth, guiHeight;
    float left, top, width, height; // the application surface in the window
    float displayWidth, displayHeight;

    // GUI point to clip space through the window.
    float ClipX(float x) const { return 2.0f * (x / guiWidth * width + left) / displayWidth - 1.0f; }
    float ClipY(float y) const { return 1.0f - 2.0f * (y / guiHeight * height + top) / displayHeight; }
};

WindowMap CurrentMap(int dw, int dh)
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    AppSurface_GetScreenRect(&left, &top, &right, &bottom);
    const GuiSettings& g = g_GuiSettings;
    const bool guiSize = g.width > 0 && g.height > 0;
    WindowMap m;
    m.guiWidth = float(guiSize ? g.width : dw);
    m.guiHeight = float(guiSize ? g.height : dh);
    m.left = float(left);
    m.top = float(top);
    m.width = float(right - left);
    m.height = float(bottom - top);
    m.displayWidth = float(dw);
    m.displayHeight = float(dh);
    return m;
}

} // namespace

void IO_DrawVirtualButtons()
{
    int32_t visible = 0;
    for (int32_t i = 0; i < IO_VIRTUAL_BUTTON_COUNT; ++i) {
        const VirtualButton* b = IO_GetVirtualButton(i);
        if (b && Visible(*b)) ++visible;
    }
    int dw = 0, dh = 0;
    GR_D3D_GetDisplaySize(dw, dh);
    if (visible == 0 || !GR_HasDevice() || dw <= 0 || dh <= 0) return;
    const WindowMap map = CurrentMap(dw, dh);

    Matrix saved[3];
    GR_SaveMatricesAsIdentity(saved);
    StateManagerM& states = g_StateManager;
    states.SaveBlock();
    states.SetRenderState(RS_BLENDENABLE, 0);
    states.SetRenderState(RS_COLORWRITEENABLE, 15);
    states.SetRenderState(RS_ALPHATESTENABLE, 0);
    states.SetRenderState(RS_CULLMODE, 0);
    states.SetRenderState(RS_ZTESTENABLE, 0);
    GR_D3D_SetDeviceViewport(0, 0, dw, dh);

    auto* v = static_cast<VertexPositionColour*>(
        GR_Batch_AllocVerts(PR_TRIANGLELIST, nullptr, VF_POSITION_COLOUR, visible * kVerticesPerButton));
    if (v) {
        for (int32_t i = 0; i < IO_VIRTUAL_BUTTON_COUNT; ++i) {
            const VirtualButton& b = *IO_GetVirtualButton(i);
            if (!Visible(b)) continue;
            const float x0 = map.ClipX(float(b.x)), x1 = map.ClipX(float(b.right));
            const float y0 = map.ClipY(float(b.y)), y1 = map.ClipY(float(b.bottom));
            const VertexPositionColour quad[kVerticesPerButton] = {
                {x0, y0, kDepth, kOpaqueWhite}, {x1, y0, kDepth, kOpaqueWhite}, {x0, y1, kDepth, kOpaqueWhite},
                {x1, y0, kDepth, kOpaqueWhite}, {x1, y1, kDepth, kOpaqueWhite}, {x0, y1, kDepth, kOpaqueWhite},
            };
            for (const VertexPositionColour& vertex : quad) *v++ = vertex;
        }
    }
    GR_Batch_Flush();

    GR_RestoreSavedMatrices(saved);
    states.RestoreBlock();
    GR_D3D_SetDeviceViewport(0, 0, g_Display.displayWidth, g_Display.displayHeight);
}
