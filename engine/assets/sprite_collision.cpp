// The sprite's pixel collision tests: each shape is walked pixel by pixel
// over the part that overlaps the instance's box, and a pixel counts when the
// frame's mask is solid under its centre.
#include <algorithm>
#include <cmath>

#include "engine/assets/pixel_walk.h"
#include "engine/assets/sprite.h"

namespace {

BoundingBox Normalised(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return BoundingBox{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

} // namespace

float Float_PositiveMod(float value, float count)
{
    float r = std::fmod(value, count);
    if (r < 0.0f) r += count;
    // A tiny negative remainder plus count can round up to count itself.
    return r < count ? r : 0.0f;
}

bool CSprite::SolidAt(float imageIndex, int32_t x, int32_t y, float xscale, float yscale, float angle, int32_t px,
                      int32_t py) const
{
    if (xscale == 0.0f || yscale == 0.0f || frameCount <= 0) return false;
    // Undo the placement at the pixel's centre: translate, rotate by the
    // image angle, unscale, then add the origin.
    const double radians = double(angle) * 3.1415927 / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const double dx = double(px) + 0.5 - x;
    const double dy = double(py) + 0.5 - y;
    const double lx = (c * dx - s * dy) / xscale + originX;
    const double ly = (s * dx + c * dy) / yscale + originY;
    if (!(lx >= 0.0 && lx < width && ly >= 0.0 && ly < height)) return false;
    if (!mask) return true;
    const int32_t frame =
        maskFrames == 1 ? 0 : int32_t(Float_PositiveMod(std::floor(imageIndex), float(frameCount)));
    const size_t frameSize = size_t(width) * size_t(height);
    return mask[size_t(frame) * frameSize + size_t(ly) * size_t(width) + size_t(lx)] != 0;
}

bool CSprite::CollisionPoint(float imageIndex, const BoundingBox& box, int32_t x, int32_t y, float xscale,
                             float yscale, float angle, int32_t px, int32_t py) const
{
    return Pixel_AnyInBoth(box, BoundingBox{px, py, px, py},
                    [&](int32_t i, int32_t j) { return SolidAt(imageIndex, x, y, xscale, yscale, angle, i, j); });
}

bool CSprite::CollisionRectangle(float imageIndex, const BoundingBox& box, int32_t x, int32_t y, float xscale,
                                 float yscale, float angle, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    return Pixel_AnyInBoth(box, Normalised(x1, y1, x2, y2),
                    [&](int32_t i, int32_t j) { return SolidAt(imageIndex, x, y, xscale, yscale, angle, i, j); });
}

bool CSprite::CollisionEllipse(float imageIndex, const BoundingBox& box, int32_t x, int32_t y, float xscale,
                               float yscale, float angle, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    const BoundingBox r = Normalised(x1, y1, x2, y2);
    const double cx = (double(r.left) + r.right) / 2.0;
    const double cy = (double(r.top) + r.bottom) / 2.0;
    const double a = (double(r.right) - r.left) / 2.0;
    const double b = (double(r.bottom) - r.top) / 2.0;
    return Pixel_AnyInBoth(box, r, [&](int32_t i, int32_t j) {
        const double u = a > 0.0 ? (i - cx) / a : 0.0;
        const double v = b > 0.0 ? (j - cy) / b : 0.0;
        return u * u + v * v <= 1.0 && SolidAt(imageIndex, x, y, xscale, yscale, angle, i, j);
    });
}

bool CSprite::CollisionLine(float imageIndex, const BoundingBox& box, int32_t x, int32_t y, float xscale,
                            float yscale, float angle, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    // Walks the segment along its longer axis, only over the box's extent.
    const double dx = double(x2) - x1;
    const double dy = double(y2) - y1;
    const bool alongX = std::fabs(dx) >= std::fabs(dy);
    const int64_t from = alongX ? std::max<int64_t>(std::min(x1, x2), box.left)
                                : std::max<int64_t>(std::min(y1, y2), box.top);
    const int64_t to = alongX ? std::min<int64_t>(std::max(x1, x2), box.right)
                              : std::min<int64_t>(std::max(y1, y2), box.bottom);
    for (int64_t k = from; k <= to; ++k) {
        int32_t i = int32_t(k);
        int32_t j = int32_t(k);
        if (alongX) {
            j = dx == 0.0 ? y1 : Pixel_Nearest(y1 + (double(k) - x1) * dy / dx);
            if (j < box.top || j > box.bottom) continue;
        } else {
            i = Pixel_Nearest(x1 + (double(k) - y1) * dx / dy);
            if (i < box.left || i > box.right) continue;
        }
        if (SolidAt(imageIndex, x, y, xscale, yscale, angle, i, j)) return true;
    }
    return false;
}

bool CSprite::CollisionInstance(float imageIndex, const BoundingBox& box, int32_t x, int32_t y, float xscale,
                                float yscale, float angle, const CSprite* other, float otherImageIndex,
                                const BoundingBox& otherBox, int32_t otherX, int32_t otherY, float otherXScale,
                                float otherYScale, float otherAngle) const
{
    if (!other) return false;
    return Pixel_AnyInBoth(box, otherBox, [&](int32_t i, int32_t j) {
        return SolidAt(imageIndex, x, y, xscale, yscale, angle, i, j) &&
               other->SolidAt(otherImageIndex, otherX, otherY, otherXScale, otherYScale, otherAngle, i, j);
    });
}
