// The 3-D group of built-in functions: matrices and a script matrix stack
// (a base entry and room for 50 pushes, which nothing applies to drawing),
// the GPU-state setters and getters over the render-state cache with their
// save stack and ds_map snapshot, the two flushes, and the lights.
// Graphics3D_RegisterFunctions registers the group once, in its fixed order;
// data files of header major version below 2 get only its first 12 rows.
// The routines live in matrix_builtins.cpp, gpu_state_builtins.cpp and
// lights.cpp. Main thread only.
#pragma once

#include <span>

#include "engine/core/function_table.h"

void Graphics3D_RegisterFunctions();

// draw_texture_flush and draw_flush.
std::span<const BuiltinTableRow> GpuFlush_BuiltinRows();
// The gpu_set_* and gpu_get_* rows, then gpu_push_state .. gpu_set_state.
std::span<const BuiltinTableRow> GpuState_BuiltinRows();
// draw_light_define_ambient .. draw_get_lighting.
std::span<const BuiltinTableRow> Light_BuiltinRows();
