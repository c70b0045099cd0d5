// Motion planning grids: the cell grids that path finding searches through
// (mp_grid). Grids are not built yet: none is ever made, and the shutdown
// reports once that it is not built. Main thread only.
#pragma once

// Shutdown: every grid freed.
void MotionGrid_FreeAll();
