// The shape, primitive and text built-ins of the graphics group: each reads
// its arguments, applies its own few rules (fixed corner radii, the health
// bar's middle colour, the texture identifier check) and hands over to the
// primitives (primitives.h), the clears (transform.h) or the text layout
// (text.h). Rows come in the group's order as spans that
// Graphics_RegisterFunctions places; they hold no state. Main thread only.
#pragma once

#include <span>
#include <string>

struct BuiltinTableRow;
struct RValue;

// draw_clear .. draw_healthbar (draw_path, from the assets layer, follows them).
std::span<const BuiltinTableRow> ShapeBuiltins_Rows();
// The "color" and "colour" forms, draw_point_color .. draw_ellipse_colour.
std::span<const BuiltinTableRow> ShapeBuiltins_ColourRows();
// draw_primitive_begin .. draw_vertex_texture_colour.
std::span<const BuiltinTableRow> ShapeBuiltins_PrimitiveRows();
// string_width .. draw_text_ext_transformed_colour.
std::span<const BuiltinTableRow> TextBuiltins_Rows();

// Any value as a new text (RValue_ToString into a buffer that starts at
// startSize bytes and grows).
std::string Graphics_ValueToText(int32_t startSize, const RValue& value);
