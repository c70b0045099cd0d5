#include "engine/world/geometry_builtins.h"

#include <algorithm>
#include <utility>

#include "engine/core/argument_checks.h"
#include "engine/core/rvalue.h"

namespace {

struct Rect {
    float x1, y1, x2, y2;
};

Rect Normalised(float x1, float y1, float x2, float y2)
{
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    return {x1, y1, x2, y2};
}

bool Contains(const Rect& r, float x, float y)
{
    return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
}

// Four bits, one per source corner for which inside holds: 4 gives 1, one
// to three 2, none 0.
template <typename Inside>
int32_t CornerCount(float x1, float y1, float x2, float y2, Inside inside)
{
    return int32_t(inside(x1, y1)) + int32_t(inside(x2, y1)) + int32_t(inside(x2, y2)) + int32_t(inside(x1, y2));
}

// A vertical side of a whose x lies in b's x range meets a horizontal side
// of b whose y lies in a's y range.
bool SidesCross(const Rect& a, const Rect& b)
{
    for (const float x : {a.x1, a.x2}) {
        if (x < b.x1 || x > b.x2) continue;
        for (const float y : {b.y1, b.y2}) {
            if (y >= a.y1 && y <= a.y2) return true;
        }
    }
    return false;
}

// The projections of the rectangle and the triangle on the axis (ax, ay).
bool Separated(const float (&rx)[4], const float (&ry)[4], const float (&tx)[3], const float (&ty)[3], float ax,
               float ay)
{
    float rmin = rx[0] * ax + ry[0] * ay, rmax = rmin;
    for (int i = 1; i < 4; ++i) {
        const float p = rx[i] * ax + ry[i] * ay;
        rmin = std::min(rmin, p);
        rmax = std::max(rmax, p);
    }
    float tmin = tx[0] * ax + ty[0] * ay, tmax = tmin;
    for (int i = 1; i < 3; ++i) {
        const float p = tx[i] * ax + ty[i] * ay;
        tmin = std::min(tmin, p);
        tmax = std::max(tmax, p);
    }
    return rmax <= tmin || rmin >= tmax;
}

} // namespace

bool Geometry_PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3)
{
    const float e1x = x2 - x1, e1y = y2 - y1;
    const float e2x = x3 - x1, e2y = y3 - y1;
    const float wx = px - x1, wy = py - y1;
    const float d11 = e1x * e1x + e1y * e1y;
    const float d12 = e1x * e2x + e1y * e2y;
    const float d22 = e2x * e2x + e2y * e2y;
    const float w1 = wx * e1x + wy * e1y;
    const float w2 = wx * e2x + wy * e2y;
    const float inv = 1.0f / (d11 * d22 - d12 * d12);
    const float b = (d11 * w2 - w1 * d12) * inv;
    const float a = (w1 * d22 - w2 * d12) * inv;
    return b >= 0.0f && a >= 0.0f && a + b < 1.0f;
}

int32_t Geometry_RectangleInRectangle(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2,
                                      float dy2)
{
    const Rect s = Normalised(sx1, sy1, sx2, sy2);
    const Rect d = Normalised(dx1, dy1, dx2, dy2);
    const int32_t corners = CornerCount(s.x1, s.y1, s.x2, s.y2, [&d](float x, float y) { return Contains(d, x, y); });
    if (corners == 4) return 1;
    if (corners > 0) return 2;
    // A destination inside the source overlaps it: 2, never 1.
    const int32_t reverse = CornerCount(d.x1, d.y1, d.x2, d.y2, [&s](float x, float y) { return Contains(s, x, y); });
    if (reverse > 0 || SidesCross(s, d) || SidesCross(d, s)) return 2;
    return 0;
}

int32_t Geometry_RectangleInTriangle(float sx1, float sy1, float sx2, float sy2, float x1, float y1, float x2,
                                     float y2, float x3, float y3)
{
    const int32_t corners = CornerCount(sx1, sy1, sx2, sy2, [&](float px, float py) {
        return Geometry_PointInTriangle(px, py, x1, y1, x2, y2, x3, y3);
    });
    if (corners == 4) return 1;
    if (corners > 0) return 2;
    const float rx[4] = {sx1, sx2, sx2, sx1};
    const float ry[4] = {sy1, sy1, sy2, sy2};
    const float tx[3] = {x1, x2, x3};
    const float ty[3] = {y1, y2, y3};
    if (Separated(rx, ry, tx, ty, 1.0f, 0.0f) || Separated(rx, ry, tx, ty, 0.0f, 1.0f)) return 0;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        // The edge's normal.
        if (Separated(rx, ry, tx, ty, -(ty[j] - ty[i]), tx[j] - tx[i])) return 0;
    }
    return 2;
}

int32_t Geometry_RectangleInCircle(float sx1, float sy1, float sx2, float sy2, float cx, float cy, float r)
{
    // The corners are taken as given (x1 <= x2, y1 <= y2 expected).
    const float nx = std::min(sx2, std::max(sx1, cx)) - cx;
    const float ny = std::min(sy2, std::max(sy1, cy)) - cy;
    const float r2 = r * r;
    if (nx * nx + ny * ny > r2) return 0;
    const int32_t corners = CornerCount(sx1, sy1, sx2, sy2, [&](float x, float y) {
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r2;
    });
    return corners == 4 ? 1 : 2;
}

void F_point_in_rectangle(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (!Arg_AtLeast(argc, 6)) return;
    const float px = QXGF(args, 0), py = QXGF(args, 1);
    // The corners are not reordered.
    const bool inside = QXGF(args, 2) <= px && px <= QXGF(args, 4) && QXGF(args, 3) <= py && py <= QXGF(args, 5);
    RValue_SetReal(result, inside ? 1.0 : 0.0);
}

void F_point_in_triangle(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (!Arg_AtLeast(argc, 8)) return;
    const bool inside = Geometry_PointInTriangle(QXGF(args, 0), QXGF(args, 1), QXGF(args, 2), QXGF(args, 3),
                                                 QXGF(args, 4), QXGF(args, 5), QXGF(args, 6), QXGF(args, 7));
    RValue_SetReal(result, inside ? 1.0 : 0.0);
}

void F_point_in_circle(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (!Arg_AtLeast(argc, 5)) return;
    const float dx = QXGF(args, 0) - QXGF(args, 2);
    const float dy = QXGF(args, 1) - QXGF(args, 3);
    const float r = QXGF(args, 4);
    RValue_SetReal(result, dx * dx + dy * dy <= r * r && r >= 0.0f ? 1.0 : 0.0);
}

void F_rectangle_in_rectangle(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (!Arg_AtLeast(argc, 8)) return;
    RValue_SetReal(result, Geometry_RectangleInRectangle(QXGF(args, 0), QXGF(args, 1), QXGF(args, 2), QXGF(args, 3),
                                                         QXGF(args, 4), QXGF(args, 5), QXGF(args, 6), QXGF(args, 7)));
}

void F_rectangle_in_triangle(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (!Arg_AtLeast(argc, 10)) return;
    RValue_SetReal(result, Geometry_RectangleInTriangle(QXGF(args, 0), QXGF(args, 1), QXGF(args, 2), QXGF(args, 3),
                                                        QXGF(args, 4), QXGF(args, 5), QXGF(args, 6), QXGF(args, 7),
                                                        QXGF(args, 8), QXGF(args, 9)));
}

void F_rectangle_in_circle(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (!Arg_AtLeast(argc, 7)) return;
    RValue_SetReal(result, Geometry_RectangleInCircle(QXGF(args, 0), QXGF(args, 1), QXGF(args, 2), QXGF(args, 3),
                                                      QXGF(args, 4), QXGF(args, 5), QXGF(args, 6)));
}
