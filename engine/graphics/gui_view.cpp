#include "engine/graphics/gui_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/conversions.h"
#include "engine/graphics/application_surface.h"
#include "engine/graphics/display.h"
#include "engine/graphics/draw_view.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/matrix.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/transform.h"

GuiSettings g_GuiSettings;
GuiViewState g_GuiView;

namespace {

constexpr float PROJECTION_NEAR = 1.0f;
constexpr float PROJECTION_FAR = 32000.0f;

// A maximise scale of 0 gives infinite edges: NaN and values beyond int32
// become its most negative value instead of undefined behaviour.
int32_t ToInt(double value) { return Real_TruncateToInt32(value); }

} // namespace

void GuiView_Matrices(Matrix* view, Matrix* inverse, float* scaleX, float* scaleY, float* offsetX, float* offsetY)
{
    int dw = 0, dh = 0;
    GR_D3D_GetDisplaySize(dw, dh);
    const GuiSettings& g = g_GuiSettings;
    float guiWidth = float(g.width), guiHeight = float(g.height);
    if (g.width < 0 || g.height < 0) {
        const bool none = Surface_GetApplicationSurface() == APPLICATION_SURFACE_NONE;
        guiWidth = none ? float(dw) : float(AppSurface_GetWidth());
        guiHeight = none ? float(dh) : float(AppSurface_GetHeight());
    }
    float sx, sy, ox, oy;
    if (g.maximise) {
        sx = g.scaleX;
        sy = g.scaleY;
        ox = -std::floor(float(dw) / 2.0f);
        oy = -std::floor(float(dh) / 2.0f);
        if (g.offsetX != GUI_OFFSET_UNSET) ox += float(g.offsetX);
        if (g.offsetY != GUI_OFFSET_UNSET) oy += float(g.offsetY);
    } else {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        AppSurface_GetScreenRect(&left, &top, &right, &bottom);
        const float rw = float(right - left), rh = float(bottom - top);
        // A GUI of no size would give an infinite scale: it draws unscaled.
        sx = guiWidth > 0.0f ? rw / guiWidth : 1.0f;
        sy = guiHeight > 0.0f ? rh / guiHeight : 1.0f;
        ox = -rw / 2.0f;
        oy = -rh / 2.0f;
    }
    if (view) {
        Matrix_SetIdentity(*view);
        view->m[0] = sx;
        view->m[5] = sy;
        view->m[12] = ox;
        view->m[13] = oy;
        view->m[14] = GUI_EYE_Z;
    }
    if (inverse) {
        Matrix_SetIdentity(*inverse);
        inverse->m[0] = sx != 0.0f ? 1.0f / sx : 0.0f;
        inverse->m[5] = sy != 0.0f ? 1.0f / sy : 0.0f;
        inverse->m[12] = sx != 0.0f ? -(float(dw) / 2.0f + ox) / sx : 0.0f;
        inverse->m[13] = sy != 0.0f ? -(float(dh) / 2.0f + oy) / sy : 0.0f;
        inverse->m[14] = -1.0f;
    }
    if (scaleX) *scaleX = sx;
    if (scaleY) *scaleY = sy;
    if (offsetX) *offsetX = ox;
    if (offsetY) *offsetY = oy;
}

void GuiView_Apply()
{
    int dw = 0, dh = 0;
    GR_D3D_GetDisplaySize(dw, dh);
    Matrix view, inverse;
    float sx = 1.0f, sy = 1.0f, ox = 0.0f, oy = 0.0f;
    GuiView_Matrices(&view, &inverse, &sx, &sy, &ox, &oy);
    GR_SetMatrix(MATRIX_VIEW, view);
    std::copy(inverse.m, inverse.m + 16, g_GuiView.inverse);
    const float hw = float(dw) / 2.0f, hh = float(dh) / 2.0f;
    DrawView_Set({ToInt(std::floor((-hw - ox) / sx)), ToInt(std::floor((-hh - oy) / sy)),
                  ToInt(std::ceil((hw - ox) / sx)), ToInt(std::ceil((hh - oy) / sy))});
}

void GuiView_WindowToGui(int32_t windowX, int32_t windowY, int32_t* guiX, int32_t* guiY)
{
    const float* m = g_GuiView.inverse;
    const float x = float(windowX), y = float(windowY);
    *guiX = ToInt(double(m[0] * x + m[4] * y + m[12]));
    *guiY = ToInt(double(m[1] * x + m[5] * y + m[13]));
}

void GuiView_Setup()
{
    int dw = 0, dh = 0;
    GR_D3D_GetDisplaySize(dw, dh);
    GR_SetViewport(0, 0, dw, dh);
    Matrix projection;
    Matrix_BuildOrtho(projection, float(dw), -float(dh), PROJECTION_NEAR, PROJECTION_FAR);
    GR_SetMatrix(MATRIX_PROJECTION, projection);
    GuiView_Apply();
}
