// Motion planning: the cell grids that path finding searches through
// (mp_grid) and the linear and potential planners, with the mp_* built-ins
// of the game group. Not built yet: none is ever made, and each built-in
// and the shutdown report once that they are not built (the built-ins
// leave their result undefined). Main thread only.
#pragma once

#include "engine/core/function_table.h"

// Shutdown: every grid freed.
void MotionGrid_FreeAll();

ENGINE_BUILTIN(mp_linear_step);
ENGINE_BUILTIN(mp_linear_path);
ENGINE_BUILTIN(mp_linear_step_object);
ENGINE_BUILTIN(mp_linear_path_object);
ENGINE_BUILTIN(mp_potential_settings);
ENGINE_BUILTIN(mp_potential_step);
ENGINE_BUILTIN(mp_potential_path);
ENGINE_BUILTIN(mp_potential_step_object);
ENGINE_BUILTIN(mp_potential_path_object);
ENGINE_BUILTIN(mp_grid_create);
ENGINE_BUILTIN(mp_grid_destroy);
ENGINE_BUILTIN(mp_grid_clear_all);
ENGINE_BUILTIN(mp_grid_clear_cell);
ENGINE_BUILTIN(mp_grid_clear_rectangle);
ENGINE_BUILTIN(mp_grid_add_cell);
ENGINE_BUILTIN(mp_grid_get_cell);
ENGINE_BUILTIN(mp_grid_add_rectangle);
ENGINE_BUILTIN(mp_grid_add_instances);
ENGINE_BUILTIN(mp_grid_path);
ENGINE_BUILTIN(mp_grid_draw);
ENGINE_BUILTIN(mp_grid_to_ds_grid);
// Grids in use (the resource report).
int32_t MotionGrid_Count();
