#include "engine/assets/skeleton.h"

#include <algorithm>

#include "engine/assets/pixel_walk.h"
#include "engine/assets/sprite.h"

CSkeletonInstance::CSkeletonInstance(const CSkeletonData* data) : data(data) {}

void CSkeletonInstance::Copy(const CSkeletonInstance* source)
{
    data = source->data;
    frame = source->frame;
}

int32_t CSkeletonInstance::GetDurationFrames(int32_t) const
{
    return data ? data->durationFrames : 0;
}

namespace {

// The data's bounds box placed at (x, y).
BoundingBox SkeletonBox(const CSkeletonData* data, double x, double y)
{
    return BoundingBox{Pixel_Nearest(x + data->boundsLeft), Pixel_Nearest(y + data->boundsTop),
                       Pixel_Nearest(x + data->boundsRight), Pixel_Nearest(y + data->boundsBottom)};
}

bool Overlaps(const BoundingBox& box, double l, double t, double r, double b)
{
    return std::min(l, r) < double(box.right) + 1.0 && std::max(l, r) >= box.left &&
           std::min(t, b) < double(box.bottom) + 1.0 && std::max(t, b) >= box.top;
}

} // namespace

bool CSkeletonInstance::ComputeBoundingBox(BoundingBox* box, float, float x, float y, float, float, float) const
{
    if (!data || !data->hasBounds) return false;
    *box = SkeletonBox(data, x, y);
    return true;
}

bool CSkeletonInstance::CollisionPoint(float, float x, float y, float, float, float, float px, float py) const
{
    return data && data->hasBounds && Overlaps(SkeletonBox(data, x, y), px, py, px, py);
}

bool CSkeletonInstance::CollisionRectangle(float, float x, float y, float, float, float, float x1, float y1,
                                           float x2, float y2) const
{
    return data && data->hasBounds && Overlaps(SkeletonBox(data, x, y), x1, y1, x2, y2);
}

bool CSkeletonInstance::CollisionEllipse(float, int32_t x, int32_t y, float, float, float,
                                         const BoundingBox& rect) const
{
    return data && data->hasBounds && Overlaps(SkeletonBox(data, x, y), rect.left, rect.top, rect.right, rect.bottom);
}

bool CSkeletonInstance::CollisionLine(float, float x, float y, float, float, float, float x1, float y1, float x2,
                                      float y2) const
{
    return data && data->hasBounds && Overlaps(SkeletonBox(data, x, y), x1, y1, x2, y2);
}

bool CSkeletonInstance::CollisionSkeleton(float, float x, float y, float, float, float,
                                          const CSkeletonInstance* other, float, float otherX, float otherY, float,
                                          float, float) const
{
    if (!data || !data->hasBounds || !other || !other->data || !other->data->hasBounds) return false;
    const BoundingBox o = SkeletonBox(other->data, otherX, otherY);
    return Overlaps(SkeletonBox(data, x, y), o.left, o.top, o.right, o.bottom);
}

bool CSkeletonInstance::CollisionInstance(float, float x, float y, float, float, float, const CSprite* sprite,
                                          float otherImageIndex, float otherX, float otherY, float otherXScale,
                                          float otherYScale, float otherAngle) const
{
    if (!data || !data->hasBounds || !sprite) return false;
    const BoundingBox box = SkeletonBox(data, x, y);
    const int32_t ox = Pixel_Nearest(otherX);
    const int32_t oy = Pixel_Nearest(otherY);
    return Pixel_AnyInBoth(box, box, [&](int32_t i, int32_t j) {
        return sprite->SolidAt(otherImageIndex, ox, oy, otherXScale, otherYScale, otherAngle, i, j);
    });
}
