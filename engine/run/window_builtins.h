// The window built-ins of the graphics group: the caption, cursor, colour,
// full-screen switch, geometry, size limits and mouse of the game window,
// the monitors' visible parts, and the mouse through a view. Each is a thin
// front to the window settings (engine/run/window_settings.h) and the view
// mappings; the border, icon, sizing and stay-on-top switches of the
// original are accepted and do nothing here. Main thread only.
#pragma once

#include <span>

#include "engine/core/function_table.h"

#define WINDOW_BUILTINS(X)                                                                                     \
    X(display_mouse_get_x, 0) X(display_mouse_get_y, 0) X(display_mouse_set, 2)                               \
    X(window_get_visible_rects, 4) X(window_center, 0) X(window_default, 0) X(window_get_caption, 0)          \
    X(window_set_caption, 1) X(window_get_colour, 0) X(window_set_colour, 1) X(window_get_cursor, 0)          \
    X(window_set_cursor, 1) X(window_get_fullscreen, 0) X(window_set_fullscreen, 1) X(window_get_width, 0)    \
    X(window_get_height, 0) X(window_get_x, 0) X(window_get_y, 0) X(window_set_position, 2)                   \
    X(window_set_size, 2) X(window_set_rectangle, 4) X(window_set_min_width, 1) X(window_set_min_height, 1)   \
    X(window_set_max_width, 1) X(window_set_max_height, 1) X(window_get_visible, 0)                           \
    X(window_get_showborder, 0) X(window_get_showicons, 0) X(window_get_sizeable, 0)                          \
    X(window_get_stayontop, 0) X(window_set_showborder, 1) X(window_set_showicons, 1)                         \
    X(window_set_sizeable, 1) X(window_set_stayontop, 1) X(window_set_visible, 1) X(window_mouse_get_x, 0)    \
    X(window_mouse_get_y, 0) X(window_mouse_set, 2) X(window_view_mouse_get_x, 1)                             \
    X(window_view_mouse_get_y, 1) X(window_views_mouse_get_x, 0) X(window_views_mouse_get_y, 0)               \
    X(window_view_mouse_set, 3) X(window_views_mouse_set, 2)

#define WINDOW_DECLARE_(name, count) ENGINE_BUILTIN(name);
WINDOW_BUILTINS(WINDOW_DECLARE_)
#undef WINDOW_DECLARE_

// The graphics group's display rows before and after draw_enable_drawevent,
// and its window rows (the "color" names beside the "colour" ones), in
// their order.
std::span<const BuiltinTableRow> Display_RowsBeforeDrawEvent();
std::span<const BuiltinTableRow> Display_RowsAfterDrawEvent();
std::span<const BuiltinTableRow> Window_Rows();
