// Collision tests of an instance against a point, a rectangle, an ellipse, a
// segment or another instance: the inclusive bounding box first, then the
// mask sprite's shape (rotated rectangle, precise mask) or the skeleton's.
#include "engine/world/instance_collision.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "engine/world/instance.h"
#include "engine/assets/sprite_table.h"
#include "engine/assets/skeleton.h"
#include "engine/core/profiler.h"

namespace {

constexpr double kPi = 3.1415927;

// [min, max] of the dot products of a shape's corners with an axis.
struct Interval {
    double min;
    double max;
};

struct Axis {
    double x;
    double y;
    bool valid;
};

// Unit normal of the edge from corner i to corner j.
Axis EdgeNormal(const double* xs, const double* ys, int i, int j)
{
    const double dx = xs[j] - xs[i];
    const double dy = ys[j] - ys[i];
    const double length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0)) return Axis{0.0, 0.0, false};
    return Axis{-dy / length, dx / length, true};
}

Interval Project(const Axis& axis, const double* xs, const double* ys, int count)
{
    Interval r{INFINITY, -INFINITY};
    for (int k = 0; k < count; ++k) {
        const double d = xs[k] * axis.x + ys[k] * axis.y;
        r.min = std::min(r.min, d);
        r.max = std::max(r.max, d);
    }
    return r;
}

// Separated on axis: one interval's max at or below the other's min.
bool Separates(const Axis& axis, const double* ax, const double* ay, int an, const double* bx, const double* by,
               int bn)
{
    if (!axis.valid) return false;
    const Interval a = Project(axis, ax, ay, an);
    const Interval b = Project(axis, bx, by, bn);
    return a.max <= b.min || b.max <= a.min;
}

bool QuadAxisSeparates(const CollisionQuad& q, int i, int j, const double* bx, const double* by, int bn)
{
    return Separates(EdgeNormal(q.x, q.y, i, j), q.x, q.y, 4, bx, by, bn);
}

// True when no axis of quad (and the extra axes given) separates it from the
// shape with corners bx, by.
bool Meets(const CollisionQuad& quad, const double* bx, const double* by, int bn)
{
    return !QuadAxisSeparates(quad, 0, 1, bx, by, bn) && !QuadAxisSeparates(quad, 1, 2, bx, by, bn);
}

const CSprite* MaskWithFrames(const CInstance& instance)
{
    const CSprite* sprite = Sprite_Get(instance.maskIndex >= 0 ? instance.maskIndex : instance.spriteIndex);
    return sprite && sprite->frameCount > 0 ? sprite : nullptr;
}

// A skeleton with bounding attachments supplies the box and asks for
// precise tests.
void RefreshSkeletonBox(CInstance* instance)
{
    CSkeletonInstance* skeleton = instance->GetSkeleton();
    if (skeleton && skeleton->ComputeBoundingBox(&instance->bbox, instance->imageIndex, instance->x, instance->y,
                                                 instance->imageXScale, instance->imageYScale,
                                                 instance->imageAngle)) {
        instance->instanceFlags = (instance->instanceFlags & ~INSTFLAG_BBOX_DIRTY) | INSTFLAG_PRECISE;
    }
}

void RefreshDirtyBox(CInstance* instance)
{
    if (instance->instanceFlags & INSTFLAG_BBOX_DIRTY) instance->ComputeBoundingBox(true);
}

void RefreshBox(CInstance* instance)
{
    RefreshSkeletonBox(instance);
    RefreshDirtyBox(instance);
}

// One past the inclusive right or bottom edge, without int32 overflow.
double After(int32_t edge)
{
    return double(int64_t(edge) + 1);
}

// The closed range [lo, hi] meets the box's [left, right + 1) in x and
// likewise in y.
bool RangeMeetsBox(const BoundingBox& box, double l, double t, double r, double b)
{
    return l < After(box.right) && r >= box.left && t < After(box.bottom) && b >= box.top;
}

bool BoxesOverlap(const BoundingBox& a, const BoundingBox& b)
{
    return int64_t(b.left) < int64_t(a.right) + 1 && b.right >= a.left && int64_t(b.top) < int64_t(a.bottom) + 1 &&
           b.bottom >= a.top;
}

} // namespace

int32_t Collision_Round(double value)
{
    const double rounded = std::nearbyint(value);
    if (!(rounded > double(INT32_MIN))) return INT32_MIN;
    if (rounded >= double(INT32_MAX)) return INT32_MAX;
    return int32_t(rounded);
}

CollisionQuad Instance_GetQuad(const CInstance& instance, const CSprite& sprite)
{
    const double theta = -double(instance.imageAngle) * kPi / 180.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const double xscale = instance.imageXScale;
    const double yscale = instance.imageYScale;
    const int64_t ox = sprite.originX;
    const int64_t oy = sprite.originY;
    const double x0 = xscale * double(std::min(sprite.bboxLeft, sprite.bboxRight) - ox);
    const double x1 = double(std::max(sprite.bboxLeft, sprite.bboxRight) - ox + 1) * xscale;
    const double y0 = yscale * double(std::min(sprite.bboxTop, sprite.bboxBottom) - oy);
    const double y1 = double(std::max(sprite.bboxTop, sprite.bboxBottom) - oy + 1) * yscale;
    const double X = double(instance.x) - 0.5;
    const double Y = double(instance.y) - 0.5;
    CollisionQuad q;
    q.x[0] = c * x0 + X - s * y0;
    q.y[0] = c * y0 + Y + s * x0;
    q.x[1] = c * x1 + X - s * y0;
    q.y[1] = c * y0 + Y + s * x1;
    q.x[2] = c * x1 + X - s * y1;
    q.y[2] = c * y1 + Y + s * x1;
    q.x[3] = c * x0 + X - s * y1;
    q.y[3] = c * y1 + Y + s * x0;
    return q;
}

bool Quad_Overlaps(const CollisionQuad& a, const CollisionQuad& b)
{
    return Meets(a, b.x, b.y, 4) && Meets(b, a.x, a.y, 4);
}

bool Quad_ContainsPoint(const CollisionQuad& quad, double px, double py)
{
    for (const auto& [i, j] : {std::pair{0, 1}, std::pair{1, 2}}) {
        const Axis axis = EdgeNormal(quad.x, quad.y, i, j);
        if (!axis.valid) return false;
        const Interval q = Project(axis, quad.x, quad.y, 4);
        const double d = px * axis.x + py * axis.y;
        if (!(d > q.min && d < q.max)) return false;
    }
    return true;
}

bool Quad_MeetsRectangle(const CollisionQuad& quad, double x1, double y1, double x2, double y2)
{
    const CollisionQuad rect{{x1, x2, x2, x1}, {y1, y1, y2, y2}};
    return Quad_Overlaps(rect, quad);
}

bool Quad_MeetsSegment(const CollisionQuad& quad, double x1, double y1, double x2, double y2)
{
    const double sx[2] = {x1, x2};
    const double sy[2] = {y1, y2};
    return Meets(quad, sx, sy, 2) && !Separates(EdgeNormal(sx, sy, 0, 1), quad.x, quad.y, 4, sx, sy, 2);
}

bool Quad_MeetsEllipse(const CollisionQuad& quad, double x1, double y1, double x2, double y2)
{
    const double a = std::fabs(x1 - x2) / 2.0;
    const double b = std::fabs(y2 - y1) / 2.0;
    if (!(a > 0.0) || !(b > 0.0)) return Quad_MeetsRectangle(quad, x1, y1, x2, y2);
    // Squeezing x by b / a turns the ellipse into a circle of radius b.
    const double k = std::fabs(b / a);
    const double cx = (x1 + x2) / 2.0 * k;
    const double cy = (y1 + y2) / 2.0;
    CollisionQuad scaled = quad;
    for (double& x : scaled.x) x *= k;
    for (const auto& [i, j] : {std::pair{0, 1}, std::pair{1, 2}}) {
        const Axis axis = EdgeNormal(scaled.x, scaled.y, i, j);
        if (!axis.valid) continue;
        const Interval q = Project(axis, scaled.x, scaled.y, 4);
        const double d = cx * axis.x + cy * axis.y;
        if (d - b >= q.max || d + b <= q.min) return false;
    }
    return true;
}

bool CInstance::CollisionPoint(float px, float py, bool precise)
{
    RefreshBox(this);
    if (instanceFlags & INSTFLAG_DESTROYED) return false;
    const double dx = px;
    const double dy = py;
    if (!(dx >= bbox.left && dx < After(bbox.right) && dy >= bbox.top && dy < After(bbox.bottom))) return false;
    const CSprite* sprite = MaskWithFrames(*this);
    if (!sprite) return false;
    if (sprite->collisionKind == SPRITE_COLLISION_ROTATED_RECT) {
        return Quad_ContainsPoint(Instance_GetQuad(*this, *sprite), px, py);
    }
    if (precise && sprite->collisionKind == SPRITE_COLLISION_PRECISE) {
        if (skeleton) return skeleton->CollisionPoint(imageIndex, x, y, imageXScale, imageYScale, imageAngle, px, py);
        return sprite->CollisionPoint(imageIndex, bbox, Collision_Round(x), Collision_Round(y), imageXScale,
                                      imageYScale, imageAngle, Collision_Round(px), Collision_Round(py));
    }
    return true;
}

bool CInstance::CollisionRectangle(float x1, float y1, float x2, float y2, bool precise)
{
    RefreshBox(this);
    if (instanceFlags & INSTFLAG_DESTROYED) return false;
    const float l = std::min(x1, x2);
    const float r = std::max(x1, x2);
    const float t = std::min(y1, y2);
    const float b = std::max(y1, y2);
    if (!RangeMeetsBox(bbox, l, t, r, b)) return false;
    const CSprite* sprite = MaskWithFrames(*this);
    if (!sprite) return false;
    if (sprite->collisionKind == SPRITE_COLLISION_ROTATED_RECT) {
        return Quad_MeetsRectangle(Instance_GetQuad(*this, *sprite), x1, y1, x2, y2);
    }
    if (precise && (instanceFlags & INSTFLAG_PRECISE)) {
        if (skeleton) {
            return skeleton->CollisionRectangle(imageIndex, x, y, imageXScale, imageYScale, imageAngle, l, t, r, b);
        }
        return sprite->CollisionRectangle(imageIndex, bbox, Collision_Round(x), Collision_Round(y), imageXScale,
                                          imageYScale, imageAngle, Collision_Round(l), Collision_Round(t),
                                          Collision_Round(r), Collision_Round(b));
    }
    return true;
}

bool CInstance::CollisionEllipse(float x1, float y1, float x2, float y2, bool precise)
{
    RefreshBox(this);
    if (instanceFlags & INSTFLAG_DESTROYED) return false;
    const float l = std::min(x1, x2);
    const float r = std::max(x1, x2);
    const float t = std::min(y1, y2);
    const float b = std::max(y1, y2);
    if (!RangeMeetsBox(bbox, l, t, r, b)) return false;
    if (Collision_Round(x1) == Collision_Round(x2) || Collision_Round(y1) == Collision_Round(y2)) {
        return CollisionRectangle(x1, y1, x2, y2, precise);
    }

    const BoundingBox rect{Collision_Round(l), Collision_Round(t), Collision_Round(r), Collision_Round(b)};
    // Centre and half sizes by integer division, as whole pixels.
    const int64_t cx = (int64_t(rect.left) + rect.right) / 2;
    const int64_t cy = (int64_t(rect.top) + rect.bottom) / 2;
    const int64_t hw = (int64_t(rect.right) - rect.left) / 2;
    const int64_t hh = (int64_t(rect.bottom) - rect.top) / 2;
    // A half size of 0 puts every point but none at infinity: outside.
    auto inside = [&](int64_t px, int64_t py) {
        if (hw == 0 || hh == 0) return false;
        const double u = double(px - cx) / double(hw);
        const double v = double(py - cy) / double(hh);
        return u * u + v * v <= 1.0;
    };
    const bool boxHit = (cx >= bbox.left && cx <= bbox.right) || (cy >= bbox.top && cy <= bbox.bottom) ||
                        inside(bbox.left, bbox.top) || inside(bbox.left, bbox.bottom) ||
                        inside(bbox.right, bbox.top) || inside(bbox.right, bbox.bottom);
    if (!boxHit) return false;

    const CSprite* sprite = MaskWithFrames(*this);
    if (!sprite) return false;
    if (sprite->collisionKind == SPRITE_COLLISION_ROTATED_RECT) {
        return Quad_MeetsEllipse(Instance_GetQuad(*this, *sprite), x1, y1, x2, y2);
    }
    if (precise && (instanceFlags & INSTFLAG_PRECISE)) {
        const int32_t rx = Collision_Round(x);
        const int32_t ry = Collision_Round(y);
        if (skeleton) return skeleton->CollisionEllipse(imageIndex, rx, ry, imageXScale, imageYScale, imageAngle, rect);
        return sprite->CollisionEllipse(imageIndex, bbox, rx, ry, imageXScale, imageYScale, imageAngle, rect.left,
                                        rect.top, rect.right, rect.bottom);
    }
    return true;
}

bool CInstance::CollisionLine(float x1, float y1, float x2, float y2, bool precise)
{
    RefreshBox(this);
    // A NaN end passes every comparison below and the clip spreads it: the
    // segment would meet every box whose other coordinate range it reaches.
    if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) return false;
    if (std::min(x1, x2) >= After(bbox.right) || double(bbox.left) > std::max(x1, x2) ||
        std::min(y1, y2) >= After(bbox.bottom) || double(bbox.top) > std::max(y1, y2) ||
        (instanceFlags & INSTFLAG_DESTROYED)) {
        return false;
    }
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // Clip to the box in x, in single precision; the second clip sees the
    // first one's values. x2 - x1 + 1 >= 1, so the slope is finite.
    const float left = float(bbox.left);
    const float right = float(After(bbox.right));
    if (left > x1) {
        y1 += (y2 - y1 + 1.0f) / (x2 - x1 + 1.0f) * (left - x1);
        x1 = left;
    }
    if (right < x2) {
        y2 += (y2 - y1 + 1.0f) / (x2 - x1 + 1.0f) * (right - x2);
        x2 = right;
    }
    const double top = bbox.top;
    const double below = After(bbox.bottom);
    if ((y1 < top && y2 < top) || (y1 >= below && y2 >= below)) return false;

    const CSprite* sprite = MaskWithFrames(*this);
    if (!sprite) return false;
    if (sprite->collisionKind == SPRITE_COLLISION_ROTATED_RECT) {
        return Quad_MeetsSegment(Instance_GetQuad(*this, *sprite), x1, y1, x2, y2);
    }
    if (precise && (instanceFlags & INSTFLAG_PRECISE)) {
        if (skeleton) {
            return skeleton->CollisionLine(imageIndex, x, y, imageXScale, imageYScale, imageAngle, x1, y1, x2, y2);
        }
        return sprite->CollisionLine(imageIndex, bbox, Collision_Round(x), Collision_Round(y), imageXScale,
                                     imageYScale, imageAngle, Collision_Round(x1), Collision_Round(y1),
                                     Collision_Round(x2), Collision_Round(y2));
    }
    return true;
}

bool CInstance::Collision(CInstance* other, bool precise, bool updateBoxes)
{
    const ProfilerScope span(PROFILE_KIND_ENGINE, PROFILE_COLLISION_INSTANCE);
    if (!other || other == this) return false;
    if ((instanceFlags | other->instanceFlags) & INSTFLAG_DESTROYED) return false;
    if (GetSkeleton() && maskIndex < 0) return CollisionSkeleton(this, other, precise);
    if (other->GetSkeleton() && other->maskIndex < 0) return CollisionSkeleton(other, this, precise);

    if (updateBoxes) {
        RefreshDirtyBox(other);
        RefreshDirtyBox(this);
    }
    if (!BoxesOverlap(bbox, other->bbox)) return false;
    const CSprite* mine = MaskWithFrames(*this);
    const CSprite* theirs = MaskWithFrames(*other);
    if (!mine || !theirs) return false;
    const bool maskTest = precise && (mine->collisionKind == SPRITE_COLLISION_PRECISE ||
                                      theirs->collisionKind == SPRITE_COLLISION_PRECISE);
    if (mine->collisionKind == SPRITE_COLLISION_ROTATED_RECT ||
        theirs->collisionKind == SPRITE_COLLISION_ROTATED_RECT || maskTest) {
        if (!Quad_Overlaps(Instance_GetQuad(*this, *mine), Instance_GetQuad(*other, *theirs))) return false;
    }
    if (!maskTest) return true;
    return mine->CollisionInstance(imageIndex, bbox, Collision_Round(x), Collision_Round(y), imageXScale, imageYScale,
                                   imageAngle, theirs, other->imageIndex, other->bbox, Collision_Round(other->x),
                                   Collision_Round(other->y), other->imageXScale, other->imageYScale,
                                   other->imageAngle);
}

bool CInstance::CollisionSkeleton(CInstance* a, CInstance* b, bool precise)
{
    if (!a || !b) return false;
    RefreshSkeletonBox(a);
    RefreshSkeletonBox(b);
    RefreshDirtyBox(a);
    RefreshDirtyBox(b);
    if (!BoxesOverlap(a->bbox, b->bbox)) return false;
    const CSprite* theirs = MaskWithFrames(*b);
    if (!theirs) return false;
    const CSprite* mine = Sprite_Get(a->spriteIndex);
    const bool minePrecise = mine && mine->collisionKind == SPRITE_COLLISION_PRECISE;
    if (!precise || (!minePrecise && theirs->collisionKind != SPRITE_COLLISION_PRECISE)) return true;
    if (!a->skeleton) return false;
    if (b->skeleton) {
        return a->skeleton->CollisionSkeleton(a->imageIndex, a->x, a->y, a->imageXScale, a->imageYScale,
                                              a->imageAngle, b->skeleton, b->imageIndex, b->x, b->y,
                                              b->imageXScale, b->imageYScale, b->imageAngle);
    }
    return a->skeleton->CollisionInstance(a->imageIndex, a->x, a->y, a->imageXScale, a->imageYScale, a->imageAngle,
                                          theirs, b->imageIndex, b->x, b->y, b->imageXScale, b->imageYScale,
                                          b->imageAngle);
}
