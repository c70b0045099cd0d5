// The collision query built-ins of the game group: argument reading, list
// forms and results over the cores of collision_queries.h. Coordinates are
// read as single floats, targets and list ids as int32, flags as bools. A
// single result is the instance id as a real or noone (-4); a list form
// appends the found ids to an existing ds_list (nearest first when
// ordered) and answers how many. A call with fewer arguments than the
// built-in reads raises instead of reading past the argument block. The
// game group's table (Function_Game_Init) registers them. Main thread only.
#pragma once

#include "engine/core/function_table.h"

ENGINE_BUILTIN(collision_point);
ENGINE_BUILTIN(collision_point_list);
ENGINE_BUILTIN(collision_rectangle);
ENGINE_BUILTIN(collision_rectangle_list);
ENGINE_BUILTIN(collision_circle);
ENGINE_BUILTIN(collision_circle_list);
ENGINE_BUILTIN(collision_ellipse);
ENGINE_BUILTIN(collision_ellipse_list);
ENGINE_BUILTIN(collision_line);
ENGINE_BUILTIN(collision_line_list);
ENGINE_BUILTIN(instance_position);
ENGINE_BUILTIN(instance_position_list);
ENGINE_BUILTIN(instance_place);
ENGINE_BUILTIN(instance_place_list);
// (x, y, obj): self and other resolve to their ids first; noone is false.
ENGINE_BUILTIN(place_meeting);
// (x, y [, obj]): obj read only when three arguments are given, else all.
ENGINE_BUILTIN(place_empty);
ENGINE_BUILTIN(place_free);
ENGINE_BUILTIN(place_snapped);
ENGINE_BUILTIN(position_empty);
ENGINE_BUILTIN(position_meeting);
ENGINE_BUILTIN(position_destroy);
ENGINE_BUILTIN(position_change);
