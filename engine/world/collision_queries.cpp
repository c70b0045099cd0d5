#include "engine/world/collision_queries.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "engine/core/error.h"
#include "engine/world/instance.h"
#include "engine/world/collision_tree.h"
#include "engine/world/instance_commands.h"
#include "engine/world/object_def.h"
#include "engine/world/room.h"

const char* const kCollisionNotAnInstance = "current self is not an instance";

namespace {

constexpr uint32_t kGone = INSTFLAG_DESTROYED | INSTFLAG_DEACTIVATED;

CInstance* AsInstance(QXObjectBase* object)
{
    return object && object->kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(object) : nullptr;
}

CInstance* RequireInstance(QXObjectBase* self)
{
    CInstance* instance = AsInstance(self);
    if (!instance) Error_Raise("%s", kCollisionNotAnInstance);
    return instance;
}

// Truncation toward zero, saturating, so a far corner stays on its side.
int32_t TruncateCoordinate(float value)
{
    if (std::isnan(value)) return INT32_MIN;
    if (value >= 2147483648.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return int32_t(value);
}

enum class Shape { Rectangle, Line, Ellipse, Point };

struct ShapeTest {
    Shape shape;
    float x1;
    float y1;
    float x2;
    float y2;
    bool precise;

    bool Meets(CInstance* candidate) const
    {
        switch (shape) {
        case Shape::Rectangle:
            return candidate->CollisionRectangle(x1, y1, x2, y2, precise);
        case Shape::Line:
            return candidate->CollisionLine(x1, y1, x2, y2, precise);
        case Shape::Ellipse:
            return candidate->CollisionEllipse(x1, y1, x2, y2, precise);
        case Shape::Point:
            return candidate->CollisionPoint(x1, y1, precise);
        }
        return false;
    }
};

// The first match and, for list forms, every match.
struct Collector {
    CInstance* first = nullptr;
    CollisionHits* hits = nullptr;

    // Records a match; answers whether the query goes on.
    bool Add(CInstance* instance)
    {
        if (!first) first = instance;
        if (!hits) return false;
        hits->push_back(instance);
        return true;
    }
};

struct ShapeSearch {
    ShapeTest test;
    int32_t target;
    const QXObjectBase* self;
    bool notme;
    Collector out;
};

bool ShapeCallback(CInstance* candidate, void* context)
{
    auto* q = static_cast<ShapeSearch*>(context);
    if (!Collision_MatchesTarget(candidate, q->target)) return true;
    if (q->notme && candidate == q->self) return true;
    if (!q->test.Meets(candidate)) return true;
    return q->out.Add(candidate);
}

// Self moved to the probe position against each candidate.
struct PlaceSearch {
    CInstance* self;
    int32_t target;
    Collector out;
};

bool PlaceCallback(CInstance* candidate, void* context)
{
    auto* q = static_cast<PlaceSearch*>(context);
    if (!Collision_MatchesTarget(candidate, q->target) || candidate == q->self) return true;
    if (!candidate->Collision(q->self, true, false)) return true;
    return q->out.Add(candidate);
}

// Calls visit(candidate) for each of the target's active instances in
// direct order until it answers false: the room's active list for all, the
// instance of an id, or the object's recursive list.
template <typename Visit>
void ForEachDirect(int32_t target, const CObjectDef* def, Visit visit)
{
    if (target == COLLISION_TARGET_ALL) {
        if (!g_RunRoom) return;
        for (CInstance* i = g_RunRoom->activeInstances.head; i; i = i->roomNext) {
            if (!(i->instanceFlags & kGone) && !visit(i)) return;
        }
        return;
    }
    if (target >= COLLISION_FIRST_INSTANCE_ID) {
        CInstance* i = Instance_FindById(target);
        if (i && !(i->instanceFlags & kGone)) visit(i);
        return;
    }
    if (!def) def = Object_GetDef(target);
    if (!def) return;
    const std::vector<CInstance*>& list = def->recursiveInstances;
    for (size_t k = 0; k < list.size(); ++k) {
        if (!(list[k]->instanceFlags & kGone) && !visit(list[k])) return;
    }
}

CInstance* DirectShape(const ShapeTest& test, int32_t target, const CObjectDef* def, const QXObjectBase* self,
                       bool notme, CollisionHits* hits)
{
    Collector out{nullptr, hits};
    ForEachDirect(target, def, [&](CInstance* c) {
        if (notme && c == self) return true;
        if (!test.Meets(c)) return true;
        return out.Add(c);
    });
    return out.first;
}

// Rectangle and line: through the tree when the target allows it.
CInstance* TreeOrDirectShape(const ShapeTest& test, QXObjectBase* self, int32_t target, bool notme,
                             CollisionHits* hits)
{
    if (!g_RunRoom) return nullptr;
    CObjectDef* def = nullptr;
    const int32_t mode = Collision_PrepareQuery(target, &def);
    if (mode == COLLISION_QUERY_NONE) return nullptr;
    const CInstance* me = AsInstance(self);
    const bool ownId = notme && me && target == me->id;
    if (mode == COLLISION_QUERY_DIRECT) {
        if (ownId && test.shape == Shape::Rectangle) return nullptr;
        return DirectShape(test, target, def, self, notme, hits);
    }
    Collision_FlushPending();
    if (ownId && test.shape == Shape::Rectangle) return nullptr;
    const CollisionRTree* tree = Collision_GetTree();
    if (!tree) return nullptr;
    ShapeSearch q{test, target, self, notme, Collector{nullptr, hits}};
    if (test.shape == Shape::Line) {
        tree->SearchLine(test.x1, test.y1, test.x2, test.y2, ShapeCallback, &q);
    } else {
        const CollisionRTree::Rect rect{
            TruncateCoordinate(std::min(test.x1, test.x2)), TruncateCoordinate(std::min(test.y1, test.y2)),
            TruncateCoordinate(std::max(test.x1, test.x2)), TruncateCoordinate(std::max(test.y1, test.y2))};
        tree->Search(rect, ShapeCallback, &q);
    }
    return q.out.first;
}

// Ellipse and point: never through the tree.
CInstance* DirectOnly(const ShapeTest& test, QXObjectBase* self, int32_t target, bool notme, CollisionHits* hits)
{
    if (!g_RunRoom) return nullptr;
    const CInstance* me = AsInstance(self);
    if (notme && me && target == me->id) return nullptr;
    return DirectShape(test, target, nullptr, self, notme, hits);
}

struct SavedPosition {
    float x;
    float y;
};

SavedPosition MoveTo(CInstance* self, float x, float y)
{
    const SavedPosition saved{self->x, self->y};
    self->SetPosition(x, y);
    return saved;
}

} // namespace

bool Collision_MatchesTarget(const CInstance* candidate, int32_t target)
{
    if (candidate->instanceFlags & kGone) return false;
    if (candidate->kind != OBJECT_KIND_INSTANCE) return false;
    if (target == COLLISION_TARGET_ALL) return true;
    if (target >= COLLISION_FIRST_INSTANCE_ID) return candidate->id == target;
    return candidate->objectIndex == target || Object_IsChildOf(candidate->objectDef, target);
}

CInstance* Command_CollisionRectangle(QXObjectBase* self, float x1, float y1, float x2, float y2, int32_t target,
                                      bool precise, bool notme, CollisionHits* hits)
{
    return TreeOrDirectShape(ShapeTest{Shape::Rectangle, x1, y1, x2, y2, precise}, self, target, notme, hits);
}

CInstance* Command_CollisionLine(QXObjectBase* self, float x1, float y1, float x2, float y2, int32_t target,
                                 bool precise, bool notme, CollisionHits* hits)
{
    return TreeOrDirectShape(ShapeTest{Shape::Line, x1, y1, x2, y2, precise}, self, target, notme, hits);
}

CInstance* Command_CollisionEllipse(QXObjectBase* self, float x1, float y1, float x2, float y2, int32_t target,
                                    bool precise, bool notme, CollisionHits* hits)
{
    return DirectOnly(ShapeTest{Shape::Ellipse, x1, y1, x2, y2, precise}, self, target, notme, hits);
}

CInstance* Command_CollisionPoint(QXObjectBase* self, float x, float y, int32_t target, bool precise, bool notme,
                                  CollisionHits* hits)
{
    return DirectOnly(ShapeTest{Shape::Point, x, y, x, y, precise}, self, target, notme, hits);
}

CInstance* Command_InstancePosition(float x, float y, int32_t target, CollisionHits* hits)
{
    if (!g_RunRoom) return nullptr;
    return DirectShape(ShapeTest{Shape::Point, x, y, x, y, true}, target, nullptr, nullptr, false, hits);
}

bool Command_PositionMeeting(float x, float y, int32_t target)
{
    return Command_InstancePosition(x, y, target, nullptr) != nullptr;
}

bool Collision_PositionMeeting(QXObjectBase* self, QXObjectBase* other, float x, float y, int32_t target)
{
    if (target == COLLISION_TARGET_SELF) {
        if (const CInstance* me = AsInstance(self)) target = me->id;
    } else if (target == COLLISION_TARGET_OTHER) {
        if (const CInstance* them = AsInstance(other)) target = them->id;
    }
    if (!g_RunRoom) return false;
    CObjectDef* def = nullptr;
    const int32_t mode = Collision_PrepareQuery(target, &def);
    if (mode == COLLISION_QUERY_NONE) return false;
    if (mode == COLLISION_QUERY_DIRECT) return Command_PositionMeeting(x, y, target);
    Collision_FlushPending();
    const CollisionRTree* tree = Collision_GetTree();
    if (!tree) return false;
    // The tree path tests the truncated point, as it searches with it.
    const int32_t px = TruncateCoordinate(x);
    const int32_t py = TruncateCoordinate(y);
    ShapeSearch q{ShapeTest{Shape::Point, float(px), float(py), float(px), float(py), true}, target, nullptr, false,
                  Collector{}};
    tree->Search(CollisionRTree::Rect{px, py, px, py}, ShapeCallback, &q);
    return q.out.first != nullptr;
}

CInstance* Command_InstancePlace(QXObjectBase* self, float x, float y, int32_t target, CollisionHits* hits)
{
    CInstance* me = RequireInstance(self);
    if (!me || !g_RunRoom) return nullptr;
    CObjectDef* def = nullptr;
    const int32_t mode = Collision_PrepareQuery(target, &def);
    if (mode == COLLISION_QUERY_NONE) return nullptr;

    if (mode == COLLISION_QUERY_DIRECT) {
        Collector out{nullptr, hits};
        const SavedPosition saved = MoveTo(me, x, y);
        ForEachDirect(target, def, [&](CInstance* c) {
            if (!c->Collision(me, true, true)) return true;
            return out.Add(c);
        });
        me->SetPosition(saved.x, saved.y);
        return out.first;
    }

    Collision_FlushPending();
    if (me->instanceFlags & INSTFLAG_BBOX_DIRTY) me->ComputeBoundingBox(true);
    const BoundingBox savedBox = me->bbox;
    const SavedPosition saved = MoveTo(me, x, y);
    if (me->instanceFlags & INSTFLAG_BBOX_DIRTY) me->ComputeBoundingBox(false);
    PlaceSearch q{me, target, Collector{nullptr, hits}};
    if (const CollisionRTree* tree = Collision_GetTree()) {
        tree->Search(Collision_Normalise(me->bbox), PlaceCallback, &q);
    }
    me->SetPosition(saved.x, saved.y);
    // The saved box was computed at the saved position, so it is current.
    me->bbox = savedBox;
    me->instanceFlags &= ~INSTFLAG_BBOX_DIRTY;
    return q.out.first;
}

bool Command_PlaceMeeting(QXObjectBase* self, int32_t target, float x, float y)
{
    if (!RequireInstance(self)) return false;
    return Command_InstancePlace(self, x, y, target, nullptr) != nullptr;
}

bool Command_PlaceEmpty(QXObjectBase* self, float x, float y, int32_t target)
{
    if (!g_RunRoom) return true;
    CInstance* me = RequireInstance(self);
    if (!me) return true;
    CObjectDef* def = nullptr;
    const int32_t mode = Collision_PrepareQuery(target, &def);
    if (mode == COLLISION_QUERY_NONE) return true;

    bool empty = true;
    if (mode == COLLISION_QUERY_DIRECT) {
        const SavedPosition saved = MoveTo(me, x, y);
        ForEachDirect(target, def, [&](CInstance* c) {
            empty = !c->Collision(me, true, true);
            return empty;
        });
        me->SetPosition(saved.x, saved.y);
        return empty;
    }

    Collision_FlushPending();
    const SavedPosition saved = MoveTo(me, x, y);
    if (me->instanceFlags & INSTFLAG_BBOX_DIRTY) me->ComputeBoundingBox(true);
    struct EmptySearch {
        CInstance* self;
        int32_t target;
        bool empty;
    } q{me, target, true};
    if (const CollisionRTree* tree = Collision_GetTree()) {
        tree->Search(
            Collision_Normalise(me->bbox),
            [](CInstance* c, void* context) {
                auto* s = static_cast<EmptySearch*>(context);
                if (c->id == s->self->id || !Collision_MatchesTarget(c, s->target)) return true;
                s->empty = !c->Collision(s->self, true, false);
                return s->empty;
            },
            &q);
    }
    me->SetPosition(saved.x, saved.y);
    return q.empty;
}

bool Command_PlaceFree(QXObjectBase* self, float x, float y)
{
    CInstance* me = RequireInstance(self);
    if (!me) return false;
    Collision_FlushPending();
    const SavedPosition saved = MoveTo(me, x, y);
    if (me->instanceFlags & INSTFLAG_BBOX_DIRTY) me->ComputeBoundingBox(true);
    struct FreeSearch {
        CInstance* self;
        bool free;
    } q{me, true};
    if (const CollisionRTree* tree = Collision_GetTree()) {
        tree->Search(
            Collision_Normalise(me->bbox),
            [](CInstance* c, void* context) {
                auto* s = static_cast<FreeSearch*>(context);
                if (c == s->self || !(c->instanceFlags & INSTFLAG_SOLID)) return true;
                if (!Collision_MatchesTarget(c, COLLISION_TARGET_ALL)) return true;
                s->free = !c->Collision(s->self, true, false);
                return s->free;
            },
            &q);
    }
    me->SetPosition(saved.x, saved.y);
    return q.free;
}

bool Collision_PlaceSnapped(const CInstance* self, double hsnap, double vsnap)
{
    // Within a thousandth of a grid line counts as on it.
    constexpr double kTolerance = 0.001;
    const auto offGrid = [](double position, double snap) {
        const double q = std::nearbyint(position / snap);
        return std::fabs(position - q * snap) >= kTolerance;
    };
    if (hsnap > 0.0 && offGrid(self->x, hsnap)) return false;
    if (vsnap > 0.0 && offGrid(self->y, vsnap)) return false;
    return true;
}

void Command_PositionDestroy(float x, float y)
{
    if (!g_RunRoom) return;
    CInstance* next = nullptr;
    for (CInstance* i = g_RunRoom->activeInstances.head; i; i = next) {
        next = i->roomNext;
        if (i->instanceFlags & kGone) continue;
        if (i->CollisionPoint(x, y, true)) Command_InstanceDestroy(i);
    }
}

void Command_PositionChange(float x, float y, int32_t object, bool runEvents)
{
    if (!Object_Exists(object)) {
        Error_Raise("Asking to change into non-existing object: %d", object);
        return;
    }
    if (!g_RunRoom) return;
    CInstance* next = nullptr;
    for (CInstance* i = g_RunRoom->activeInstances.head; i; i = next) {
        next = i->roomNext;
        if (i->instanceFlags & kGone) continue;
        if (i->CollisionPoint(x, y, true)) Command_InstanceChange(i, object, runEvents);
    }
}

void Collision_SortByDistance(CollisionHits* hits, double x, double y)
{
    std::vector<std::pair<double, CInstance*>> keyed;
    keyed.reserve(hits->size());
    for (CInstance* i : *hits) {
        const double dx = double(i->x) - x;
        const double dy = double(i->y) - y;
        const double distance = dx * dx + dy * dy;
        // A NaN key would break the sort's ordering (undefined behaviour);
        // such an instance has no distance and goes last.
        keyed.emplace_back(std::isnan(distance) ? INFINITY : distance, i);
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t k = 0; k < keyed.size(); ++k) (*hits)[k] = keyed[k].second;
}
