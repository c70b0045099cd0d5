#include "engine/world/motion_grid.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "motion planning";

} // namespace

void MotionGrid_FreeAll() { NotBuilt_Report("motion planning grids", "MotionGrid_FreeAll"); }

NOT_BUILT_BUILTIN(kModule, mp_linear_step)
NOT_BUILT_BUILTIN(kModule, mp_linear_path)
NOT_BUILT_BUILTIN(kModule, mp_linear_step_object)
NOT_BUILT_BUILTIN(kModule, mp_linear_path_object)
NOT_BUILT_BUILTIN(kModule, mp_potential_settings)
NOT_BUILT_BUILTIN(kModule, mp_potential_step)
NOT_BUILT_BUILTIN(kModule, mp_potential_path)
NOT_BUILT_BUILTIN(kModule, mp_potential_step_object)
NOT_BUILT_BUILTIN(kModule, mp_potential_path_object)
NOT_BUILT_BUILTIN(kModule, mp_grid_create)
NOT_BUILT_BUILTIN(kModule, mp_grid_destroy)
NOT_BUILT_BUILTIN(kModule, mp_grid_clear_all)
NOT_BUILT_BUILTIN(kModule, mp_grid_clear_cell)
NOT_BUILT_BUILTIN(kModule, mp_grid_clear_rectangle)
NOT_BUILT_BUILTIN(kModule, mp_grid_add_cell)
NOT_BUILT_BUILTIN(kModule, mp_grid_get_cell)
NOT_BUILT_BUILTIN(kModule, mp_grid_add_rectangle)
NOT_BUILT_BUILTIN(kModule, mp_grid_add_instances)
NOT_BUILT_BUILTIN(kModule, mp_grid_path)
NOT_BUILT_BUILTIN(kModule, mp_grid_draw)
NOT_BUILT_BUILTIN(kModule, mp_grid_to_ds_grid)

int32_t MotionGrid_Count()
{
    NotBuilt_Report(kModule, "MotionGrid_Count");
    return 0;
}
