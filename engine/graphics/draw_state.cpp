#include "engine/graphics/draw_state.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/text.h"
#include "engine/graphics/matrix.h"

namespace {

void BuildCircleTables(DrawState& state)
{
    const int32_t n = state.circlePrecision;
    for (int32_t i = 0; i <= n; ++i) {
        const double angle = 2.0 * 3.14159265358979323846 * double(i) / double(n);
        state.circleCos[i] = float(std::cos(angle));
        state.circleSin[i] = float(std::sin(angle));
    }
}

DrawState InitialDrawState()
{
    DrawState state;
    BuildCircleTables(state);
    return state;
}

} // namespace

DrawState g_DrawState = InitialDrawState();

void DrawState_Reset() { g_DrawState = InitialDrawState(); }

void DrawState_SetColour(int32_t colour)
{
    g_DrawState.colour = (uint32_t(colour) & 0xFFFFFFu) | g_DrawState.alpha << 24;
}

uint32_t DrawState_GetColour() { return g_DrawState.colour & 0xFFFFFFu; }

void DrawState_SetAlpha(float alpha)
{
    g_DrawState.alpha = Alpha_ToByte(alpha);
    g_DrawState.colour = (g_DrawState.colour & 0xFFFFFFu) | g_DrawState.alpha << 24;
}

float DrawState_GetAlpha() { return float(g_DrawState.alpha) / 255.0f; }

uint32_t DrawState_GetColourWord() { return g_DrawState.colour; }

bool DrawState_CornerIds() { return g_DrawState.cornerIds; }

void Draw_SetCirclePrecision(int32_t n)
{
    n = std::clamp(n, CIRCLE_PRECISION_MIN, CIRCLE_PRECISION_MAX);
    g_DrawState.circlePrecision = n - n % 4;
    BuildCircleTables(g_DrawState);
}

int32_t Draw_GetCirclePrecision() { return g_DrawState.circlePrecision; }

void Direct_draw_set_colour(int32_t colour) { DrawState_SetColour(colour); }

void Direct_draw_set_font(int32_t font) { Text_SetFont(font); }

void Direct_draw_set_halign(int32_t value) { Text_SetHAlign(value); }

void Direct_draw_set_valign(int32_t value) { Text_SetVAlign(value); }

int32_t Direct_make_colour_rgb(int32_t red, int32_t green, int32_t blue)
{
    return int32_t(uint32_t(red) + uint32_t(green) * 256u + uint32_t(blue) * 65536u);
}
