// The font, path and timeline built-ins of the resource group: each looks
// its resource up by index in the owner's table and reads one field or
// calls one operation; a missing resource gives the row's missing value,
// and deleting, duplicating, assigning or appending a missing one raises
// its message. Fonts and run-time timelines answer through their owners'
// reporting bodies until those land. Main thread only.
#pragma once

#include "engine/core/function_table.h"

#define FONT_BUILTINS(X) \
    X(font_name, 1) X(font_get_name, 1) X(font_exists, 1) X(font_get_fontname, 1) X(font_get_size, 1) \
    X(font_get_bold, 1) X(font_get_italic, 1) X(font_get_first, 1) X(font_get_last, 1) X(font_add_enable_aa, 1) \
    X(font_add_get_enable_aa, 0) X(font_add, 6) X(font_add_sprite, 4) X(font_add_sprite_ext, 4) \
    X(font_replace_sprite, 5) X(font_replace_sprite_ext, 5) X(font_delete, 1)

#define PATH_BUILTINS(X) \
    X(path_name, 1) X(path_get_name, 1) X(path_exists, 1) X(path_get_length, 1) X(path_get_kind, 1) \
    X(path_get_closed, 1) X(path_get_precision, 1) X(path_get_number, 1) X(path_get_point_x, 2) \
    X(path_get_point_y, 2) X(path_get_point_speed, 2) X(path_get_x, 2) X(path_get_y, 2) X(path_get_speed, 2) \
    X(path_set_kind, 2) X(path_set_closed, 2) X(path_set_precision, 2) X(path_add, 0) X(path_duplicate, 1) \
    X(path_assign, 2) X(path_append, 2) X(path_delete, 1) X(path_add_point, 4) X(path_insert_point, 5) \
    X(path_change_point, 5) X(path_delete_point, 2) X(path_clear_points, 1) X(path_reverse, 1) X(path_mirror, 1) \
    X(path_flip, 1) X(path_rotate, 2) X(path_rescale, 3) X(path_shift, 3)

#define TIMELINE_BUILTINS(X) \
    X(timeline_name, 1) X(timeline_get_name, 1) X(timeline_exists, 1) X(timeline_add, 0) X(timeline_delete, 1) \
    X(timeline_moment_clear, 2) X(timeline_clear, 1) X(timeline_moment_add, 3) X(timeline_moment_add_script, 3) \
    X(timeline_size, 1) X(timeline_max_moment, 1)

#define FONT_PATH_TIMELINE_DECLARE_(name, count) ENGINE_BUILTIN(name);
FONT_BUILTINS(FONT_PATH_TIMELINE_DECLARE_)
PATH_BUILTINS(FONT_PATH_TIMELINE_DECLARE_)
TIMELINE_BUILTINS(FONT_PATH_TIMELINE_DECLARE_)
#undef FONT_PATH_TIMELINE_DECLARE_
