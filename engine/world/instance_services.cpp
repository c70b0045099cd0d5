#include "engine/world/instance_services.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/chash.h"

bool g_CollisionTrackAll = false;
CRoom* g_RunRoom = nullptr;
InstanceRunLists g_InstanceRunLists;
DataFileSettings g_DataFileSettings;
uint64_t g_EventPhaseCounter = 0;
InstanceServices g_InstanceServices;

namespace {

CHash<CObjectDef>& ObjectTable()
{
    static CHash<CObjectDef> table(512);
    return table;
}

int32_t g_ObjectCount = 0;

std::vector<CSprite*>& SpriteTable()
{
    static std::vector<CSprite*> table;
    return table;
}

std::vector<CPath*>& PathTable()
{
    static std::vector<CPath*> table;
    return table;
}

// Nearest integer, ties to even, saturating; NaN gives the low end.
int32_t Nearest(double value)
{
    const double rounded = std::nearbyint(value);
    if (!(rounded > double(INT32_MIN))) return INT32_MIN + 1;
    if (rounded > double(INT32_MAX)) return INT32_MAX;
    return int32_t(rounded);
}

// Calls f(px, py) for each pixel of the intersection of two inclusive boxes
// until it answers true.
template <typename F>
bool AnyPixel(const BoundingBox& a, const BoundingBox& b, F f)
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

BoundingBox Normalised(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return BoundingBox{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

void Erase(std::vector<CInstance*>* list, CInstance* instance)
{
    list->erase(std::remove(list->begin(), list->end(), instance), list->end());
}

// Calls f for def and each ancestor. The walk is bounded by the table's size
// so that a parent cycle in bad data cannot loop forever.
template <typename F>
void ForEachAncestor(CObjectDef* def, F f)
{
    for (int32_t steps = ObjectTable().count; def && steps >= 0; --steps) {
        f(def);
        def = def->parentIndex >= 0 ? Object_GetDef(def->parentIndex) : nullptr;
    }
}

} // namespace

CObjectDef* Object_GetDef(int32_t index)
{
    return ObjectTable().Find(index);
}

bool Object_Exists(int32_t index)
{
    return Object_GetDef(index) != nullptr;
}

void Object_SetDef(int32_t index, CObjectDef* def)
{
    ObjectTable().Remove(index);
    if (!def) return;
    ObjectTable().Insert(index, def);
    if (index >= g_ObjectCount) g_ObjectCount = index + 1;
}

CHash<CObjectDef>& Object_GetTable()
{
    return ObjectTable();
}

int32_t Object_GetCount()
{
    return g_ObjectCount;
}

void Object_SetCount(int32_t count)
{
    g_ObjectCount = count;
}

void Object_AddInstance(CObjectDef* def, CInstance* instance)
{
    if (!def) return;
    def->instances.push_back(instance);
    ForEachAncestor(def, [instance](CObjectDef* d) { d->recursiveInstances.push_back(instance); });
}

void Object_RemoveInstance(CObjectDef* def, CInstance* instance)
{
    if (!def) return;
    Erase(&def->instances, instance);
    ForEachAncestor(def, [instance](CObjectDef* d) { Erase(&d->recursiveInstances, instance); });
}

CSprite* Sprite_Get(int32_t index)
{
    const std::vector<CSprite*>& table = SpriteTable();
    if (index < 0 || size_t(index) >= table.size()) return nullptr;
    return table[size_t(index)];
}

bool Sprite_Exists(int32_t index)
{
    return Sprite_Get(index) != nullptr;
}

void Sprite_Set(int32_t index, CSprite* sprite)
{
    if (index < 0) return;
    std::vector<CSprite*>& table = SpriteTable();
    if (size_t(index) >= table.size()) table.resize(size_t(index) + 1, nullptr);
    table[size_t(index)] = sprite;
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
    const int32_t frame = int32_t(Float_PositiveMod(std::floor(imageIndex), float(frameCount)));
    const size_t frameSize = size_t(width) * size_t(height);
    return mask[size_t(frame) * frameSize + size_t(ly) * size_t(width) + size_t(lx)] != 0;
}

bool CSprite::CollisionPoint(float imageIndex, const BoundingBox& box, int32_t x, int32_t y, float xscale,
                             float yscale, float angle, int32_t px, int32_t py) const
{
    return AnyPixel(box, BoundingBox{px, py, px, py},
                    [&](int32_t i, int32_t j) { return SolidAt(imageIndex, x, y, xscale, yscale, angle, i, j); });
}

bool CSprite::CollisionRectangle(float imageIndex, const BoundingBox& box, int32_t x, int32_t y, float xscale,
                                 float yscale, float angle, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    return AnyPixel(box, Normalised(x1, y1, x2, y2),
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
    return AnyPixel(box, r, [&](int32_t i, int32_t j) {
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
            j = dx == 0.0 ? y1 : Nearest(y1 + (double(k) - x1) * dy / dx);
            if (j < box.top || j > box.bottom) continue;
        } else {
            i = Nearest(x1 + (double(k) - y1) * dx / dy);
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
    return AnyPixel(box, otherBox, [&](int32_t i, int32_t j) {
        return SolidAt(imageIndex, x, y, xscale, yscale, angle, i, j) &&
               other->SolidAt(otherImageIndex, otherX, otherY, otherXScale, otherYScale, otherAngle, i, j);
    });
}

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

// The stand-in bounding attachment placed at (x, y).
BoundingBox SkeletonBox(const CSkeletonData* data, double x, double y)
{
    return BoundingBox{Nearest(x + data->boundsLeft), Nearest(y + data->boundsTop), Nearest(x + data->boundsRight),
                       Nearest(y + data->boundsBottom)};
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
    const int32_t ox = Nearest(otherX);
    const int32_t oy = Nearest(otherY);
    return AnyPixel(box, box, [&](int32_t i, int32_t j) {
        return sprite->SolidAt(otherImageIndex, ox, oy, otherXScale, otherYScale, otherAngle, i, j);
    });
}

float CPath::GetLength() const
{
    double length = 0.0;
    for (size_t i = 1; i < points.size(); ++i) {
        length += std::hypot(double(points[i].x) - points[i - 1].x, double(points[i].y) - points[i - 1].y);
    }
    return float(length);
}

void CPath::GetPosition(float fraction, float* x, float* y, float* speed) const
{
    *x = 0.0f;
    *y = 0.0f;
    *speed = 100.0f;
    if (points.empty()) return;
    const double f = !(fraction > 0.0f) ? 0.0 : (fraction > 1.0f ? 1.0 : double(fraction));
    double remaining = f * GetLength();
    for (size_t i = 1; i < points.size(); ++i) {
        const PathPoint& a = points[i - 1];
        const PathPoint& b = points[i];
        const double segment = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
        if (segment > 0.0 && remaining <= segment) {
            const double t = remaining / segment;
            *x = float(a.x + (double(b.x) - a.x) * t);
            *y = float(a.y + (double(b.y) - a.y) * t);
            *speed = float(a.speed + (double(b.speed) - a.speed) * t);
            return;
        }
        remaining -= segment;
    }
    *x = points.back().x;
    *y = points.back().y;
    *speed = points.back().speed;
}

float CPath::GetX(float fraction) const
{
    float x, y, speed;
    GetPosition(fraction, &x, &y, &speed);
    return x;
}

float CPath::GetY(float fraction) const
{
    float x, y, speed;
    GetPosition(fraction, &x, &y, &speed);
    return y;
}

CPath* Path_Get(int32_t index)
{
    const std::vector<CPath*>& table = PathTable();
    if (index < 0 || size_t(index) >= table.size()) return nullptr;
    return table[size_t(index)];
}

void Path_Set(int32_t index, CPath* path)
{
    if (index < 0) return;
    std::vector<CPath*>& table = PathTable();
    if (size_t(index) >= table.size()) table.resize(size_t(index) + 1, nullptr);
    table[size_t(index)] = path;
}

float Float_PositiveMod(float value, float count)
{
    float r = std::fmod(value, count);
    if (r < 0.0f) r += count;
    // A tiny negative remainder plus count can round up to count itself.
    return r < count ? r : 0.0f;
}

int32_t Collision_Enqueue(CInstance* instance)
{
    return g_InstanceServices.collisionEnqueue ? g_InstanceServices.collisionEnqueue(instance) : 0;
}

void Collision_Remove(CInstance* instance)
{
    if (g_InstanceServices.collisionRemove) g_InstanceServices.collisionRemove(instance);
}

void Collision_UpdateInstance(CInstance* instance, const BoundingBox& previous)
{
    if (g_InstanceServices.collisionUpdate) g_InstanceServices.collisionUpdate(instance, previous);
}

int32_t List_AddUnique(std::vector<CInstance*>* list, CInstance* instance)
{
    auto it = std::find(list->begin(), list->end(), instance);
    if (it != list->end()) return int32_t(it - list->begin());
    list->push_back(instance);
    return int32_t(list->size()) - 1;
}

void Instance_RemoveFromRunLists(CInstance* instance)
{
    InstanceRunLists& lists = g_InstanceRunLists;
    Erase(&lists.activationChanged, instance);
    Erase(&lists.depthChanged, instance);
    Erase(&lists.objectChanged, instance);
}
