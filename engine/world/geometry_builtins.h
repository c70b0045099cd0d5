// The point and rectangle tests of the game group: point_in_rectangle,
// point_in_triangle, point_in_circle, and rectangle_in_rectangle,
// rectangle_in_triangle, rectangle_in_circle (0 apart, 1 the source wholly
// inside, 2 overlapping). Arguments are single floats; results reals. Pure
// functions of their arguments: no state, any thread.
#pragma once

#include "engine/core/function_table.h"

// The triangle rule shared by the point and rectangle forms: inside when
// both barycentric weights are at least 0 and their sum is below 1 (the
// edge from (x2, y2) to (x3, y3) is outside).
bool Geometry_PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3);
// 0 apart, 1 the source inside the destination, 2 overlapping; both
// rectangles are normalised first.
int32_t Geometry_RectangleInRectangle(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2,
                                      float dy2);
int32_t Geometry_RectangleInTriangle(float sx1, float sy1, float sx2, float sy2, float x1, float y1, float x2,
                                     float y2, float x3, float y3);
int32_t Geometry_RectangleInCircle(float sx1, float sy1, float sx2, float sy2, float cx, float cy, float r);

ENGINE_BUILTIN(point_in_rectangle);
ENGINE_BUILTIN(point_in_triangle);
ENGINE_BUILTIN(point_in_circle);
ENGINE_BUILTIN(rectangle_in_rectangle);
ENGINE_BUILTIN(rectangle_in_triangle);
ENGINE_BUILTIN(rectangle_in_circle);
