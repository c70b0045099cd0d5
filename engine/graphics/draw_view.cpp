#include "engine/graphics/draw_view.h"

#include "engine/graphics/graphics_layer.h"

DrawRect g_DrawView;

void DrawView_Set(const DrawRect& view)
{
    g_DrawView = view;
    GR_MarkCullRectDirty();
}
