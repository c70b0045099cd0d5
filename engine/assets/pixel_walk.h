// What the sprite and skeleton collision tests share: rounding a placed
// position to a whole pixel, and the walk over the pixels two inclusive
// boxes have in common. Both are pure; internal to engine/assets.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/assets/bounding_box.h"

// Nearest integer, ties to even, saturating; NaN gives the low end.
inline int32_t Pixel_Nearest(double value)
{
    const double rounded = std::nearbyint(value);
    if (!(rounded > double(INT32_MIN))) return INT32_MIN + 1;
    if (rounded > double(INT32_MAX)) return INT32_MAX;
    return int32_t(rounded);
}

// Calls f(px, py) for each pixel of the intersection of two inclusive boxes
// until it answers true.
template <typename F>
bool Pixel_AnyInBoth(const BoundingBox& a, const BoundingBox& b, F f)
{
    const int64_t left = std::max(a.left, b.left);
    const int64_t right = std::min(a.right, b.right);
    const int64_t top = std::max(a.top, b.top);
    const int64_t bottom = std::min(a.bottom, b.bottom);
    for (int64_t py = top; py <= bottom; ++py) {
        for (int64_t px = left; px <= right; ++px) {
            if (f(int32_t(px), int32_t(py))) return true;
        }
    }
    return false;
}
