// The bounding box of an instance: the mask sprite's box placed by the
// sprite's origin, scaled, and rotated by the image angle.
#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/conversions.h"
#include "engine/world/instance.h"
#include "engine/assets/sprite_table.h"
#include "engine/world/collision_tree.h"
#include "engine/core/profiler.h"

namespace {

constexpr float kPi = 3.1415927f;

// Nearest integer, ties to even. Saturates one short of INT32_MIN so the
// inclusive edges (value - 1) cannot overflow; NaN gives that low end too.
int32_t Nearest(float value)
{
    const double rounded = std::nearbyint(double(value));
    if (!(rounded > double(INT32_MIN))) return INT32_MIN + 1;
    if (rounded > double(INT32_MAX)) return INT32_MAX;
    return int32_t(rounded);
}

BoundingBox AxisAlignedBox(const CSprite& sprite, const CInstance& instance)
{
    const int64_t l = sprite.bboxLeft;
    const int64_t t = sprite.bboxTop;
    const int32_t left = Nearest(float(l - sprite.originX) * instance.imageXScale + instance.x);
    const int32_t right = Nearest(float(sprite.bboxRight - l + 1) * instance.imageXScale + float(left));
    const int32_t top = Nearest(float(t - sprite.originY) * instance.imageYScale + instance.y);
    const int32_t bottom = Nearest(float(sprite.bboxBottom - t + 1) * instance.imageYScale + float(top));
    // Negative scales mirror the box around the origin.
    return BoundingBox{std::min(left, right), std::min(top, bottom), std::max(left, right) - 1,
                       std::max(top, bottom) - 1};
}

// The corners' extent after rotation: each axis of the rotated box is a sum
// of one term from x and one from y, so the minima and maxima separate.
BoundingBox RotatedBox(const CSprite& sprite, const CInstance& instance)
{
    const int64_t ox = sprite.originX;
    const int64_t oy = sprite.originY;
    const float x0 = float(std::min(sprite.bboxLeft, sprite.bboxRight) - ox) * instance.imageXScale;
    const float x1 = float(std::max(sprite.bboxLeft, sprite.bboxRight) - ox + 1) * instance.imageXScale;
    const float y0 = float(std::min(sprite.bboxTop, sprite.bboxBottom) - oy) * instance.imageYScale;
    const float y1 = float(std::max(sprite.bboxTop, sprite.bboxBottom) - oy + 1) * instance.imageYScale;
    const float radians = instance.imageAngle * kPi / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float x = instance.x;
    const float y = instance.y;
    BoundingBox box;
    box.left = Nearest(x + std::min(c * x0, c * x1) + std::min(s * y0, s * y1));
    box.right = Nearest(x + std::max(c * x0, c * x1) + std::max(s * y0, s * y1)) - 1;
    box.top = Nearest(std::min(c * y0, c * y1) + y - std::max(s * x0, s * x1));
    box.bottom = Nearest(std::max(c * y0, c * y1) + y - std::min(s * x0, s * x1)) - 1;
    return box;
}

} // namespace

void CInstance::ComputeBoundingBox(bool updateTree)
{
    const ProfilerScope span(PROFILE_KIND_ENGINE, PROFILE_COMPUTE_BOUNDING_BOX);

    const BoundingBox previous = bbox;
    const CSprite* sprite = Sprite_Get(maskIndex >= 0 ? maskIndex : spriteIndex);
    if (!sprite) {
        bbox.left = bbox.right = Real_TruncateToInt32(x);
        bbox.top = bbox.bottom = Real_TruncateToInt32(y);
        instanceFlags &= ~INSTFLAG_PRECISE;
    } else {
        bbox = imageAngle == 0.0f ? AxisAlignedBox(*sprite, *this) : RotatedBox(*sprite, *this);
        if (sprite->collisionKind == SPRITE_COLLISION_PRECISE) {
            instanceFlags |= INSTFLAG_PRECISE;
        } else {
            instanceFlags &= ~INSTFLAG_PRECISE;
        }
    }
    instanceFlags &= ~INSTFLAG_BBOX_DIRTY;
    if (updateTree) Collision_UpdateInstance(this, previous);
}
