// The window's view mappings: for each of the eight views, which room area
// (x, y, width, height, angle) shows in which window port, through which
// surface and camera, so that window positions (the mouse) can be mapped
// into each view. The frame pipeline records them as it updates the views.
// View mappings are not built yet: nothing is recorded, and each routine
// reports once that it is not built. Main thread only.
#pragma once

#include <cstdint>

void View_SetMapping(int32_t index, float viewX, float viewY, float viewW, float viewH, float portX, float portY,
                     float portW, float portH, float angle, int32_t surface, int32_t camera);
void View_ClearMapping(int32_t index);
