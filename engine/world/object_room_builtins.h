// The object and room built-ins of the resource group: read and change
// object definitions and stored room templates while the game runs, and
// make new ones ("__QXInternalObject__%d", "__newroom%d"). A missing object
// or room gives the row's missing value without an error unless a message
// is named; a refused parent change leaves the object as it was. The
// camera and viewport rows exist only with header major version 2. Main
// thread only.
#pragma once

#include "engine/core/function_table.h"

#define OBJECT_BUILTINS(X) \
    X(object_name, 1) X(object_get_name, 1) X(object_exists, 1) X(object_get_sprite, 1) X(object_get_solid, 1) \
    X(object_get_visible, 1) X(object_get_persistent, 1) X(object_get_mask, 1) X(object_get_parent, 1) \
    X(object_get_physics, 1) X(object_is_ancestor, 2) X(object_set_sprite, 2) X(object_set_solid, 2) \
    X(object_set_visible, 2) X(object_set_persistent, 2) X(object_set_mask, 2) X(object_set_parent, 2) \
    X(object_add, 0) X(object_delete, 1) X(object_event_clear, 3) X(object_event_add, 4)

// The room rows up to the first major-2 run, that run, the rows between,
// and the last major-2 run.
#define ROOM_BUILTINS_A(X) \
    X(room_exists, 1) X(room_get_name, 1) X(room_set_width, 2) X(room_set_height, 2) X(room_set_caption, 2) \
    X(room_set_persistent, 2) X(room_set_background_color, 3) X(room_set_background_colour, 3)
#define ROOM_BUILTINS_MAJOR2_A(X) X(room_set_viewport, 7) X(room_get_viewport, 2)
#define ROOM_BUILTINS_B(X) \
    X(room_set_view_enabled, 2) X(room_add, 0) X(room_duplicate, 1) X(room_assign, 2) X(room_instance_add, 4) \
    X(room_instance_clear, 1)
#define ROOM_BUILTINS_MAJOR2_B(X) X(room_get_camera, 2) X(room_set_camera, 3)

#define OBJECT_ROOM_DECLARE_(name, count) ENGINE_BUILTIN(name);
OBJECT_BUILTINS(OBJECT_ROOM_DECLARE_)
ROOM_BUILTINS_A(OBJECT_ROOM_DECLARE_)
ROOM_BUILTINS_MAJOR2_A(OBJECT_ROOM_DECLARE_)
ROOM_BUILTINS_B(OBJECT_ROOM_DECLARE_)
ROOM_BUILTINS_MAJOR2_B(OBJECT_ROOM_DECLARE_)
#undef OBJECT_ROOM_DECLARE_
