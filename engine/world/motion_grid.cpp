#include "engine/world/motion_grid.h"

#include "engine/core/not_built.h"

void MotionGrid_FreeAll() { NotBuilt_Report("motion planning grids", "MotionGrid_FreeAll"); }
