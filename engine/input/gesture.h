// Gestures: taps, drags, flicks and pinches recognised from touches and the
// mouse, raised as gesture events, and the settings built-ins of the
// recognisers. Gestures are not built yet: nothing is ever recognised, the
// per-step run and the shutdown report once that they are not built, and
// each settings built-in reports once and leaves its result undefined. Main
// thread only.
#pragma once

#include <cstdint>

#include "engine/core/function_table.h"

// The per-step run (microseconds of the engine clock), from the mouse
// events of data of the current format.
void Gesture_Process(int64_t time);
// Shutdown: the recognisers freed.
void Gesture_Shutdown();

// The settings built-ins, setters then getters, in registration order.
#define GESTURE_BUILTINS(X)                                                                                  \
    X(gesture_drag_time, 1) X(gesture_drag_distance, 1) X(gesture_flick_speed, 1)                            \
    X(gesture_double_tap_time, 1) X(gesture_double_tap_distance, 1) X(gesture_pinch_distance, 1)             \
    X(gesture_pinch_angle_towards, 1) X(gesture_pinch_angle_away, 1) X(gesture_rotate_time, 1)               \
    X(gesture_rotate_angle, 1) X(gesture_tap_count, 1) X(gesture_get_drag_time, 0)                           \
    X(gesture_get_drag_distance, 0) X(gesture_get_flick_speed, 0) X(gesture_get_double_tap_time, 0)          \
    X(gesture_get_double_tap_distance, 0) X(gesture_get_pinch_distance, 0)                                   \
    X(gesture_get_pinch_angle_towards, 0) X(gesture_get_pinch_angle_away, 0) X(gesture_get_rotate_time, 0)   \
    X(gesture_get_rotate_angle, 0) X(gesture_get_tap_count, 0)

#define GESTURE_DECLARE_(name, count) ENGINE_BUILTIN(name);
GESTURE_BUILTINS(GESTURE_DECLARE_)
#undef GESTURE_DECLARE_
