// The collector's built-ins of the miscellaneous group: gc_collect,
// gc_enable, gc_is_enabled, gc_get_stats, gc_target_frame_time and
// gc_get_target_frame_time (games with layers only). They steer and read the
// collector of gc_collector.h; gc_collect only asks for a collection, which
// runs at the end of the frame. Main thread only.
#pragma once

#include "engine/core/function_table.h"

ENGINE_BUILTIN(gc_collect);
ENGINE_BUILTIN(gc_enable);
ENGINE_BUILTIN(gc_is_enabled);
ENGINE_BUILTIN(gc_get_stats);
ENGINE_BUILTIN(gc_target_frame_time);
ENGINE_BUILTIN(gc_get_target_frame_time);
