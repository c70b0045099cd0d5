#include "engine/graphics/shape_builtins.h"

#include <cstdint>

#include "engine/core/argument_checks.h"
#include "engine/core/conversions.h"
#include "engine/core/function_table.h"
#include "engine/core/rvalue.h"
#include "engine/graphics/draw_state.h"
#include "engine/graphics/matrix.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/text.h"
#include "engine/graphics/transform.h"

namespace {

#define ARGS RValue*, CInstance*, CInstance*, int32_t, RValue* args
#define ARGS_N RValue*, CInstance*, CInstance*, int32_t argc, RValue* args

constexpr float kRoundRectRadius = 10.0f;

float F(const RValue* args, int32_t i) { return QXGF(args, i); }
uint32_t C(const RValue* args, int32_t i) { return uint32_t(QXGI32(args, i)); }
bool B(const RValue* args, int32_t i) { return QXGB(args, i); }

void F_draw_clear(ARGS) { Draw_Clear(C(args, 0) | 0xFF000000u); }
void F_draw_clear_alpha(ARGS) { Draw_ClearAlpha(C(args, 0), F(args, 1)); }
void F_draw_point(ARGS) { Draw_Point(F(args, 0), F(args, 1)); }
void F_draw_point_colour(ARGS) { Draw_PointColour(F(args, 0), F(args, 1), C(args, 2)); }
void F_draw_line(ARGS) { Draw_Line(F(args, 0), F(args, 1), F(args, 2), F(args, 3)); }
void F_draw_line_colour(ARGS) { Draw_LineColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), C(args, 4), C(args, 5)); }
void F_draw_line_width(ARGS) { Draw_LineWidth(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4)); }
void F_draw_line_width_colour(ARGS)
{
    Draw_LineWidthColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), C(args, 5), C(args, 6));
}
void F_draw_rectangle(ARGS) { Draw_Rectangle(F(args, 0), F(args, 1), F(args, 2), F(args, 3), B(args, 4)); }
void F_draw_rectangle_colour(ARGS)
{
    Draw_RectangleColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), C(args, 4), C(args, 5), C(args, 6),
                         C(args, 7), B(args, 8));
}
void F_draw_roundrect(ARGS)
{
    Draw_RoundRect(F(args, 0), F(args, 1), F(args, 2), F(args, 3), kRoundRectRadius, kRoundRectRadius, B(args, 4));
}
void F_draw_roundrect_colour(ARGS)
{
    Draw_RoundRectColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), kRoundRectRadius, kRoundRectRadius,
                         C(args, 4), C(args, 5), B(args, 6));
}
// Entered with fewer arguments than they read: a missing one takes its
// default (radius 10, the draw colour, filled) instead of being read past
// the arguments.
void F_draw_roundrect_ext(ARGS_N)
{
    const float rx = argc > 4 ? F(args, 4) : kRoundRectRadius;
    const float ry = argc > 5 ? F(args, 5) : kRoundRectRadius;
    const bool outline = argc > 6 && F(args, 6) > 0.0f;
    Draw_RoundRect(F(args, 0), F(args, 1), F(args, 2), F(args, 3), rx, ry, outline);
}
void F_draw_roundrect_colour_ext(ARGS_N)
{
    const float rx = argc > 4 ? F(args, 4) : kRoundRectRadius;
    const float ry = argc > 5 ? F(args, 5) : kRoundRectRadius;
    const uint32_t colour = DrawState_GetColourWord();
    const uint32_t c1 = argc > 6 ? C(args, 6) : colour;
    const uint32_t c2 = argc > 7 ? C(args, 7) : colour;
    const bool outline = argc > 8 && F(args, 8) > 0.0f;
    Draw_RoundRectColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), rx, ry, c1, c2, outline);
}
void F_draw_triangle(ARGS)
{
    Draw_Triangle(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6) > 0.0f);
}
void F_draw_triangle_colour(ARGS)
{
    Draw_TriangleColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), C(args, 6), C(args, 7),
                        C(args, 8), F(args, 9) > 0.0f);
}
void F_draw_circle(ARGS) { Draw_Circle(F(args, 0), F(args, 1), F(args, 2), B(args, 3)); }
void F_draw_circle_colour(ARGS)
{
    Draw_CircleColour(F(args, 0), F(args, 1), F(args, 2), C(args, 3), C(args, 4), B(args, 5));
}
void F_draw_ellipse(ARGS) { Draw_Ellipse(F(args, 0), F(args, 1), F(args, 2), F(args, 3), B(args, 4)); }
void F_draw_ellipse_colour(ARGS)
{
    Draw_EllipseColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), C(args, 4), C(args, 5), B(args, 6));
}
void F_draw_arrow(ARGS) { Draw_Arrow(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4)); }
void F_draw_button(ARGS) { Draw_Button(F(args, 0), F(args, 1), F(args, 2), F(args, 3), B(args, 4)); }
void F_draw_healthbar(ARGS)
{
    const uint32_t minColour = C(args, 6), maxColour = C(args, 7);
    Draw_Healthbar(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), C(args, 5), minColour,
                   Colour_Merge(minColour, maxColour, 0.5f), maxColour, QXGI32(args, 8), B(args, 9), B(args, 10));
}

void F_draw_primitive_begin(ARGS) { Draw_PrimitiveBegin(QXGI32(args, 0), -1); }
void F_draw_primitive_begin_texture(ARGS) { Draw_PrimitiveBegin(QXGI32(args, 0), Arg_GetPtrOrInt(args, 1)); }
void F_draw_primitive_end(ARGS) { Draw_PrimitiveEnd(); }
void F_draw_vertex(ARGS) { Draw_Vertex(F(args, 0), F(args, 1)); }
void F_draw_vertex_colour(ARGS) { Draw_VertexColour(F(args, 0), F(args, 1), C(args, 2), F(args, 3)); }
void F_draw_vertex_texture(ARGS) { Draw_VertexTexture(F(args, 0), F(args, 1), F(args, 2), F(args, 3)); }
void F_draw_vertex_texture_colour(ARGS)
{
    Draw_VertexTextureColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), C(args, 4), F(args, 5));
}

// ---- Text ------------------------------------------------------------------------

constexpr int32_t kTextStart = 1024;

std::string TextArg(const RValue* args, int32_t i) { return Graphics_ValueToText(kTextStart, args[i]); }
std::string MeasureArg(const RValue* args, int32_t i) { return QXGS(args, i); }

void F_draw_text(ARGS) { Text_Draw(F(args, 0), F(args, 1), TextArg(args, 2), -1, -1); }
void F_draw_text_ext(ARGS) { Text_Draw(F(args, 0), F(args, 1), TextArg(args, 2), QXGI32(args, 3), QXGI32(args, 4)); }
void F_draw_text_colour(ARGS)
{
    Text_DrawColour(F(args, 0), F(args, 1), TextArg(args, 2), -1, -1, C(args, 3), C(args, 4), C(args, 5), C(args, 6),
                    F(args, 7));
}
void F_draw_text_ext_colour(ARGS)
{
    Text_DrawColour(F(args, 0), F(args, 1), TextArg(args, 2), QXGI32(args, 3), QXGI32(args, 4), C(args, 5),
                    C(args, 6), C(args, 7), C(args, 8), F(args, 9));
}
void F_draw_text_transformed(ARGS)
{
    Text_DrawTransformed(F(args, 0), F(args, 1), TextArg(args, 2), -1, -1, F(args, 3), F(args, 4), F(args, 5));
}
void F_draw_text_ext_transformed(ARGS)
{
    Text_DrawTransformed(F(args, 0), F(args, 1), TextArg(args, 2), QXGI32(args, 3), QXGI32(args, 4), F(args, 5),
                         F(args, 6), F(args, 7));
}
void F_draw_text_transformed_colour(ARGS)
{
    Text_DrawTransformedColour(F(args, 0), F(args, 1), TextArg(args, 2), -1, -1, F(args, 3), F(args, 4), F(args, 5),
                               C(args, 6), C(args, 7), C(args, 8), C(args, 9), F(args, 10));
}
void F_draw_text_ext_transformed_colour(ARGS)
{
    Text_DrawTransformedColour(F(args, 0), F(args, 1), TextArg(args, 2), QXGI32(args, 3), QXGI32(args, 4),
                               F(args, 5), F(args, 6), F(args, 7), C(args, 8), C(args, 9), C(args, 10), C(args, 11),
                               F(args, 12));
}
void F_string_width(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, Text_MeasureWidth(MeasureArg(args, 0), -1, -1));
}
void F_string_width_ext(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, Text_MeasureWidth(MeasureArg(args, 0), QXGI32(args, 1), QXGI32(args, 2)));
}
void F_string_height(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, Text_MeasureHeight(MeasureArg(args, 0), -1, -1));
}
void F_string_height_ext(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, Text_MeasureHeight(MeasureArg(args, 0), QXGI32(args, 1), QXGI32(args, 2)));
}

#define ROW(name, count) {#name, F_##name, count}
#define ROW2(stem, count) {#stem "_color", F_##stem##_colour, count}, {#stem "_colour", F_##stem##_colour, count}

const BuiltinTableRow kShapes[] = {
    ROW(draw_clear, 1),      ROW(draw_clear_alpha, 2), ROW(draw_point, 2),    ROW(draw_line, 4),
    ROW(draw_line_width, 5), ROW(draw_rectangle, 5),   ROW(draw_roundrect, 5), ROW(draw_roundrect_ext, 5),
    ROW(draw_triangle, 7),   ROW(draw_circle, 4),      ROW(draw_ellipse, 5),  ROW(draw_arrow, 5),
    ROW(draw_button, 5),     ROW(draw_healthbar, 11),
};
const BuiltinTableRow kShapeColours[] = {
    ROW2(draw_point, 3),    ROW2(draw_line, 6),    ROW2(draw_line_width, 7),     ROW2(draw_rectangle, 9),
    ROW2(draw_roundrect, 7), {"draw_roundrect_color_ext", F_draw_roundrect_colour_ext, 7},
    {"draw_roundrect_colour_ext", F_draw_roundrect_colour_ext, 7}, ROW2(draw_triangle, 10),
    ROW2(draw_circle, 6),   ROW2(draw_ellipse, 7),
};
const BuiltinTableRow kPrimitives[] = {
    ROW(draw_primitive_begin, 1), ROW(draw_primitive_begin_texture, 2), ROW(draw_primitive_end, 0),
    ROW(draw_vertex, 2),          ROW2(draw_vertex, 4),                 ROW(draw_vertex_texture, 4),
    ROW2(draw_vertex_texture, 6),
};
const BuiltinTableRow kText[] = {
    ROW(string_width, 1),
    ROW(string_height, 1),
    ROW(string_width_ext, 3),
    ROW(string_height_ext, 3),
    ROW(draw_text, 3),
    ROW(draw_text_ext, 5),
    ROW2(draw_text, 8),
    ROW2(draw_text_ext, 10),
    ROW(draw_text_transformed, 6),
    ROW(draw_text_ext_transformed, 8),
    ROW2(draw_text_transformed, 11),
    ROW2(draw_text_ext_transformed, 13),
};

} // namespace

std::span<const BuiltinTableRow> ShapeBuiltins_Rows() { return kShapes; }
std::span<const BuiltinTableRow> ShapeBuiltins_ColourRows() { return kShapeColours; }
std::span<const BuiltinTableRow> ShapeBuiltins_PrimitiveRows() { return kPrimitives; }
std::span<const BuiltinTableRow> TextBuiltins_Rows() { return kText; }

std::string Graphics_ValueToText(int32_t startSize, const RValue& value)
{
    TextWriterScope scope(startSize);
    RValue_ToString(&scope.writer, value);
    return std::string(scope.writer.start, size_t(scope.writer.position - scope.writer.start));
}
