// The sequence and animation-curve built-ins of the resource group (header
// major version 2 only): look into, change and build sequences, tracks,
// keyframes and curves as script structs. Not built yet: each built-in
// reports once that it is not built and leaves its result as it was given.
// Main thread only.
#pragma once

#include "engine/core/function_table.h"

#define SEQUENCE_BUILTINS(X) \
    X(sequence_create, 0) X(sequence_destroy, 1) X(sequence_exists, 1) X(sequence_get, 1) X(sequence_get_name, 1) \
    X(sequence_get_length, 1) X(sequence_get_fps, 1) X(sequence_get_loopmode, 1) X(sequence_name, 2) \
    X(sequence_length, 2) X(sequence_fps, 2) X(sequence_loopmode, 2) X(sequence_get_tracks, 1) \
    X(sequence_get_objects, 1) X(sequence_instance_override_object, 3) X(sequence_track_new, 1) \
    X(sequence_keyframe_new, 1) X(sequence_keyframedata_new, 1) X(sequence_track_get_name, 1) \
    X(sequence_track_get_type, 1) X(sequence_track_get_numkeyframes, 1) X(sequence_track_get_tracks, 1) \
    X(sequence_track_get_animcurves, 1) X(sequence_track_get_keyframe, 2) X(animcurve_create, 0) \
    X(animcurve_destroy, 1) X(animcurve_exists, 1) X(animcurve_get, 1) X(animcurve_get_channel, 2) \
    X(animcurve_get_channel_index, 2) X(animcurve_channel_evaluate, 2) X(animcurve_channel_new, 0) \
    X(animcurve_point_new, 0)

#define SEQUENCE_BUILTIN_DECLARE_(name, count) ENGINE_BUILTIN(name);
SEQUENCE_BUILTINS(SEQUENCE_BUILTIN_DECLARE_)
#undef SEQUENCE_BUILTIN_DECLARE_
