// The graphics group as the composition root registers it: every shape,
// primitive, texture-coordinate, text and sprite built-in under its name
// with its argument count, in the group's order (draw_path after
// draw_healthbar, the texture coordinates after the primitives, the sprite
// family after the text family), each "color" name on its "colour" twin's
// routine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/function_table.h"
#include "engine/core/memory_manager.h"
#include "engine/run/engine_modules.h"

namespace {

struct Row {
    const char* name;
    int32_t count;
};

// The families in registration order.
const Row kRows[] = {
    {"draw_clear", 1}, {"draw_clear_alpha", 2}, {"draw_point", 2}, {"draw_line", 4}, {"draw_line_width", 5},
    {"draw_rectangle", 5}, {"draw_roundrect", 5}, {"draw_roundrect_ext", 5}, {"draw_triangle", 7},
    {"draw_circle", 4}, {"draw_ellipse", 5}, {"draw_arrow", 5}, {"draw_button", 5}, {"draw_healthbar", 11},
    {"draw_path", 4},
    {"draw_point_color", 3}, {"draw_point_colour", 3}, {"draw_line_color", 6}, {"draw_line_colour", 6},
    {"draw_line_width_color", 7}, {"draw_line_width_colour", 7}, {"draw_rectangle_color", 9},
    {"draw_rectangle_colour", 9}, {"draw_roundrect_color", 7}, {"draw_roundrect_colour", 7},
    {"draw_roundrect_color_ext", 7}, {"draw_roundrect_colour_ext", 7}, {"draw_triangle_color", 10},
    {"draw_triangle_colour", 10}, {"draw_circle_color", 6}, {"draw_circle_colour", 6}, {"draw_ellipse_color", 7},
    {"draw_ellipse_colour", 7},
    {"draw_get_circle_precision", 0}, {"draw_set_circle_precision", 1},
    {"draw_primitive_begin", 1}, {"draw_primitive_begin_texture", 2}, {"draw_primitive_end", 0},
    {"draw_vertex", 2}, {"draw_vertex_color", 4}, {"draw_vertex_colour", 4}, {"draw_vertex_texture", 4},
    {"draw_vertex_texture_color", 6}, {"draw_vertex_texture_colour", 6},
    {"sprite_get_uvs", 2}, {"font_get_uvs", 2}, {"sprite_get_texture", 2}, {"font_get_texture", 1},
    {"texture_get_width", 1}, {"texture_get_height", 1}, {"texture_preload", 1}, {"texture_set_priority", 2},
    {"texture_global_scale", 1}, {"texture_get_uvs", 1},
    {"draw_get_font", 0}, {"draw_set_font", 1}, {"draw_get_halign", 0}, {"draw_set_halign", 1},
    {"draw_get_valign", 0}, {"draw_set_valign", 1},
    {"string_width", 1}, {"string_height", 1}, {"string_width_ext", 3}, {"string_height_ext", 3},
    {"draw_text", 3}, {"draw_text_ext", 5}, {"draw_text_color", 8}, {"draw_text_colour", 8},
    {"draw_text_ext_color", 10}, {"draw_text_ext_colour", 10}, {"draw_text_transformed", 6},
    {"draw_text_ext_transformed", 8}, {"draw_text_transformed_color", 11}, {"draw_text_transformed_colour", 11},
    {"draw_text_ext_transformed_color", 13}, {"draw_text_ext_transformed_colour", 13},
    {"draw_self", 0}, {"draw_sprite", 4}, {"draw_sprite_ext", 9}, {"draw_sprite_stretched", 6},
    {"draw_sprite_stretched_ext", 8}, {"draw_sprite_part", 8}, {"draw_sprite_part_ext", 12},
    {"draw_sprite_general", 16}, {"draw_sprite_pos", 11}, {"draw_sprite_tiled", 4}, {"draw_sprite_tiled_ext", 8},
    {"shader_enable_corner_id", 1},
};

// The group goes into an empty table, so rows another test registered
// earlier cannot stand in for it; the process's table comes back after.
class GraphicsGroupTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_saved = g_FunctionTable;
        g_FunctionTable = BuiltinFunctionTable{};
    }
    void TearDown() override
    {
        MemoryManager::Free(g_FunctionTable.entries);
        g_FunctionTable = m_saved;
    }

private:
    BuiltinFunctionTable m_saved;
};

TEST_F(GraphicsGroupTest, EveryShapeTextAndSpriteBuiltInInItsPlace)
{
    Graphics_RegisterGroup();
    int32_t index = -1;
    int32_t previous = -1;
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Function_FindByName(row.name, &index));
        EXPECT_EQ(g_FunctionTable.entries[index].argumentCount, row.count);
        if (previous >= 0) {
            EXPECT_EQ(index, previous + 1) << "right after the row before it";
        }
        previous = index;
        const std::string name = row.name;
        const size_t colour = name.find("_colour");
        if (colour != std::string::npos) {
            int32_t twin = -1;
            ASSERT_TRUE(Function_FindByName((name.substr(0, colour) + "_color" + name.substr(colour + 7)).c_str(), &twin));
            EXPECT_EQ(g_FunctionTable.entries[twin].routine, g_FunctionTable.entries[index].routine);
        }
    }
}

} // namespace
