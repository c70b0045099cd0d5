#include "engine/graphics/graphics_builtins.h"

#include <algorithm>
#include <cmath>

#include "engine/core/argument_checks.h"
#include "engine/core/array.h"
#include "engine/core/conversions.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/graphics/colour.h"
#include "engine/graphics/draw_state.h"
#include "engine/graphics/matrix.h"
#include "engine/graphics/shape_builtins.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/text.h"

namespace {

// ---- Draw state ------------------------------------------------------------------

void F_draw_enable_drawevent(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    g_DrawState.drawingEnabled = QXGB(args, 0);
}

void F_draw_set_colour(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    DrawState_SetColour(QXGI32(args, 0));
}

void F_draw_get_colour(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(result, DrawState_GetColour());
}

void F_draw_set_alpha(RValue*, CInstance*, CInstance*, int32_t, RValue* args) { DrawState_SetAlpha(QXGF(args, 0)); }

void F_draw_get_alpha(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(result, DrawState_GetAlpha());
}

void F_draw_get_circle_precision(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(result, Draw_GetCirclePrecision());
}

void F_draw_set_circle_precision(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    Draw_SetCirclePrecision(QXGI32(args, 0));
}

void F_draw_get_font(RValue* result, CInstance*, CInstance*, int32_t, RValue*) { RValue_SetReal(result, g_DrawState.font); }

void F_draw_set_font(RValue*, CInstance*, CInstance*, int32_t, RValue* args) { Text_SetFont(QXGI32(args, 0)); }

void F_draw_get_halign(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(result, g_DrawState.halign);
}

void F_draw_set_halign(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    Text_SetHAlign(QXGI32(args, 0));
}

void F_draw_get_valign(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(result, g_DrawState.valign);
}

void F_draw_set_valign(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    Text_SetVAlign(QXGI32(args, 0));
}

void F_shader_enable_corner_id(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    g_DrawState.cornerIds = QXGB(args, 0);
}

void F_draw_enable_swf_aa(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    g_DrawState.swfAntialias = QXGB(args, 0);
}

void F_draw_set_swf_aa_level(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    // NaN becomes 0.
    const float level = QXGF(args, 0);
    g_DrawState.swfAntialiasLevel = level > 0.0f ? std::min(1.0f, level) : 0.0f;
}

void F_draw_get_swf_aa_level(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(result, g_DrawState.swfAntialiasLevel);
}

// ---- Colours ---------------------------------------------------------------------

void F_make_colour_rgb(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, Direct_make_colour_rgb(QXGI32(args, 0), QXGI32(args, 1), QXGI32(args, 2)));
}

void F_make_colour_hsv(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    HSVColour hsv;
    HSVColour_Set(hsv, QXGF(args, 0), QXGF(args, 1), QXGF(args, 2));
    RValue_SetReal(result, HSVColour_ToRGB(hsv));
}

void F_colour_get_red(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, QXGI32(args, 0) & 0xFF);
}

void F_colour_get_green(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, (QXGI32(args, 0) >> 8) & 0xFF);
}

void F_colour_get_blue(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, (QXGI32(args, 0) >> 16) & 0xFF);
}

HSVColour HSVOf(const RValue* args)
{
    HSVColour hsv;
    Colour_ToHSV(hsv, uint32_t(QXGI32(args, 0)));
    return hsv;
}

void F_colour_get_hue(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, HSVOf(args).hue);
}

void F_colour_get_saturation(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, HSVOf(args).saturation);
}

void F_colour_get_value(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, HSVOf(args).value);
}

void F_merge_colour(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, Colour_Merge(uint32_t(QXGI32(args, 0)), uint32_t(QXGI32(args, 1)), QXGF(args, 2)));
}



} // namespace

// Families of other modules not yet built, in their places: the display
// and window built-ins (around draw_enable_drawevent), screen capture and
// draw_getpixel, texture coordinates and skeletons.
void Graphics_RegisterFunctions(const GraphicsUpperRows& upper)
{
    static const BuiltinTableRow display[] = {
        {"draw_enable_drawevent", F_draw_enable_drawevent, 1},
    };
    static const BuiltinTableRow drawColour[] = {
        {"draw_set_color", F_draw_set_colour, 1}, {"draw_set_colour", F_draw_set_colour, 1},
        {"draw_set_alpha", F_draw_set_alpha, 1},  {"draw_get_color", F_draw_get_colour, 0},
        {"draw_get_colour", F_draw_get_colour, 0}, {"draw_get_alpha", F_draw_get_alpha, 0},
    };
    static const BuiltinTableRow colours[] = {
        {"make_color_rgb", F_make_colour_rgb, 3},
        {"make_colour_rgb", F_make_colour_rgb, 3},
        {"make_color_hsv", F_make_colour_hsv, 3},
        {"make_colour_hsv", F_make_colour_hsv, 3},
        {"color_get_red", F_colour_get_red, 1},
        {"colour_get_red", F_colour_get_red, 1},
        {"color_get_green", F_colour_get_green, 1},
        {"colour_get_green", F_colour_get_green, 1},
        {"color_get_blue", F_colour_get_blue, 1},
        {"colour_get_blue", F_colour_get_blue, 1},
        {"color_get_hue", F_colour_get_hue, 1},
        {"colour_get_hue", F_colour_get_hue, 1},
        {"color_get_saturation", F_colour_get_saturation, 1},
        {"colour_get_saturation", F_colour_get_saturation, 1},
        {"color_get_value", F_colour_get_value, 1},
        {"colour_get_value", F_colour_get_value, 1},
        {"merge_color", F_merge_colour, 3},
        {"merge_colour", F_merge_colour, 3},
    };
    static const BuiltinTableRow circlePrecision[] = {
        {"draw_get_circle_precision", F_draw_get_circle_precision, 0},
        {"draw_set_circle_precision", F_draw_set_circle_precision, 1},
    };
    static const BuiltinTableRow textState[] = {
        {"draw_get_font", F_draw_get_font, 0},     {"draw_set_font", F_draw_set_font, 1},
        {"draw_get_halign", F_draw_get_halign, 0}, {"draw_set_halign", F_draw_set_halign, 1},
        {"draw_get_valign", F_draw_get_valign, 0}, {"draw_set_valign", F_draw_set_valign, 1},
    };
    static const BuiltinTableRow cornerId[] = {
        {"shader_enable_corner_id", F_shader_enable_corner_id, 1},
    };
    static const BuiltinTableRow swf[] = {
        {"draw_enable_swf_aa", F_draw_enable_swf_aa, 1},
        {"draw_set_swf_aa_level", F_draw_set_swf_aa_level, 1},
        {"draw_get_swf_aa_level", F_draw_get_swf_aa_level, 0},
    };
    Function_AddTable(display);
    Function_AddTable(drawColour);
    Function_AddTable(colours);
    const std::span<const BuiltinTableRow> shapes[] = {ShapeBuiltins_Rows(), upper.path, ShapeBuiltins_ColourRows()};
    for (const std::span<const BuiltinTableRow> rows : shapes) Function_AddTable(rows.data(), rows.size());
    Function_AddTable(circlePrecision);
    Function_AddTable(ShapeBuiltins_PrimitiveRows().data(), ShapeBuiltins_PrimitiveRows().size());
    Function_AddTable(upper.textureCoords.data(), upper.textureCoords.size());
    Function_AddTable(textState);
    Function_AddTable(TextBuiltins_Rows().data(), TextBuiltins_Rows().size());
    Function_AddTable(upper.sprites.data(), upper.sprites.size());
    Function_AddTable(cornerId);
    Surface_RegisterFunctions();
    Function_AddTable(swf);
}

void CreateRealArray(RValue* result, int32_t n, const double* values)
{
    RefDynamicArrayOfRValue* array = Array_New();
    Array_Grow(array, n);
    for (int32_t i = 0; i < n; ++i) array->items[i].val = values[i];
    RValue_Release(result);
    result->pArray = array;
    result->flags = 0;
    result->kind = VALUE_ARRAY;
}

void CreateMixedArray(RValue* result, int32_t n, const MixedArrayItem* items)
{
    RefDynamicArrayOfRValue* array = Array_New();
    Array_Grow(array, n);
    for (int32_t i = 0; i < n; ++i) {
        if (items[i].text)
            RValue_SetString(&array->items[i], items[i].text);
        else
            array->items[i].val = items[i].real;
    }
    RValue_Release(result);
    result->pArray = array;
    result->flags = 0;
    result->kind = VALUE_ARRAY;
}
