#include "engine/world/motion_builtins.h"

#include <cmath>

#include "engine/assets/sprite_table.h"
#include "engine/core/argument_checks.h"
#include "engine/core/error.h"
#include "engine/core/random.h"
#include "engine/core/rvalue.h"
#include "engine/world/collision_queries.h"
#include "engine/world/instance.h"
#include "engine/world/room.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr int32_t kAll = -3;
constexpr int32_t kDefaultSteps = 1000;
constexpr int32_t kRandomAttempts = 100;
constexpr int32_t kBounceAngles = 35;

// The instance self is, or null after raising the commands' error.
CInstance* InstanceOrRaise(QXObjectBase* self)
{
    CInstance* instance = Instance_FromObject(self);
    if (!instance) Error_Raise("%s", kCollisionNotAnInstance);
    return instance;
}

float Radians(float degrees)
{
    return degrees * kPi / 180.0f;
}

bool IsFree(CInstance* instance, float x, float y, bool all)
{
    return all ? Command_PlaceEmpty(instance, x, y, kAll) : Command_PlaceFree(instance, x, y);
}

int32_t StepsFor(float maxdist)
{
    return maxdist > 0.0f ? int32_t(std::lrint(maxdist)) : kDefaultSteps;
}

// The advanced bounce: the nearest free directions below and above the
// current one, in 10-degree steps.
void BounceAdvanced(CInstance* self, bool all, bool collided)
{
    const float r = float(std::lrint(self->direction / 10.0f)) * 10.0f;
    const auto probeFree = [&](float angle) {
        const float a = Radians(angle);
        return IsFree(self, self->x + std::cos(a) * self->speed, self->y - std::sin(a) * self->speed, all);
    };
    float low = r;
    for (int32_t k = 1; k <= kBounceAngles; ++k) {
        low = r - 10.0f * float(k);
        if (probeFree(low)) break;
        collided = true;
    }
    float high = r;
    bool highFree = false;
    for (int32_t k = 1; k <= kBounceAngles; ++k) {
        high = r + 10.0f * float(k);
        if (probeFree(high)) {
            highFree = true;
            break;
        }
        collided = true;
    }
    if (highFree && !collided) return;
    self->SetDirection(high + low + 180.0f - r);
}

void BounceSimple(CInstance* self, bool all)
{
    const bool h = IsFree(self, self->x + self->hspeed, self->y, all);
    const bool v = IsFree(self, self->x, self->y + self->vspeed, all);
    const bool hv = IsFree(self, self->x + self->hspeed, self->y + self->vspeed, all);
    const bool flipH = !h || (v && !hv);
    const bool flipV = !v || (h && !hv);
    if (flipH) self->SetHSpeed(-self->hspeed);
    if (flipV) self->SetVSpeed(-self->vspeed);
}

void RefreshBox(CInstance* instance)
{
    if (instance->instanceFlags & INSTFLAG_BBOX_DIRTY) instance->ComputeBoundingBox(true);
}

} // namespace

void Command_MoveTowardsPoint(QXObjectBase* self, float x, float y, float speed)
{
    CInstance* instance = Instance_FromObject(self);
    if (!instance) return;
    instance->SetHSpeed(x - instance->x);
    instance->SetVSpeed(y - instance->y);
    instance->SetSpeed(speed);
}

void Command_MoveSnap(QXObjectBase* self, float hsnap, float vsnap)
{
    CInstance* instance = InstanceOrRaise(self);
    if (!instance) return;
    const float x = hsnap > 0.0f ? float(std::lrint(instance->x / hsnap)) * hsnap : instance->x;
    const float y = vsnap > 0.0f ? float(std::lrint(instance->y / vsnap)) * vsnap : instance->y;
    instance->SetPosition(x, y);
}

void Command_MoveContact(QXObjectBase* self, float direction, float maxdist, bool all)
{
    CInstance* instance = InstanceOrRaise(self);
    if (!instance) return;
    const int32_t steps = StepsFor(maxdist);
    if (!IsFree(instance, instance->x, instance->y, all)) return;
    const float a = Radians(direction);
    const float dx = std::cos(a);
    const float dy = -std::sin(a);
    for (int32_t i = 0; i < steps; ++i) {
        const float x = instance->x + dx;
        const float y = instance->y + dy;
        if (!IsFree(instance, x, y, all)) break;
        instance->SetPosition(x, y);
    }
}

void Command_MoveOutside(QXObjectBase* self, float direction, float maxdist, bool all)
{
    CInstance* instance = InstanceOrRaise(self);
    if (!instance) return;
    const int32_t steps = StepsFor(maxdist);
    const float a = Radians(direction);
    const float dx = std::cos(a);
    const float dy = -std::sin(a);
    for (int32_t moves = 0; moves < steps && !IsFree(instance, instance->x, instance->y, all); ++moves) {
        instance->SetPosition(instance->x + dx, instance->y + dy);
    }
}

void Command_MoveBounce(QXObjectBase* self, bool advanced, bool all)
{
    CInstance* instance = InstanceOrRaise(self);
    if (!instance) return;
    bool collided = false;
    if (!IsFree(instance, instance->x, instance->y, all)) {
        instance->SetPosition(instance->xprevious, instance->yprevious);
        collided = true;
    }
    if (advanced) {
        BounceAdvanced(instance, all, collided);
    } else {
        BounceSimple(instance, all);
    }
}

void F_motion_set(RValue*, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    CInstance* instance = Instance_FromObject(Builtin_AsObject(self));
    if (!Arg_AtLeast(argc, 2) || !instance) return;
    const float direction = QXGF(args, 0);
    const float speed = QXGF(args, 1);
    instance->SetDirection(direction);
    instance->SetSpeed(speed);
}

void F_motion_add(RValue*, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    CInstance* instance = Instance_FromObject(Builtin_AsObject(self));
    if (!Arg_AtLeast(argc, 2) || !instance) return;
    const float direction = QXGF(args, 0);
    Motion_AddVector(instance, direction, QXGF(args, 1));
}

void F_move_towards_point(RValue*, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (!Arg_AtLeast(argc, 3)) return;
    const float x = QXGF(args, 0);
    const float y = QXGF(args, 1);
    Command_MoveTowardsPoint(Builtin_AsObject(self), x, y, QXGF(args, 2));
}

void F_move_snap(RValue*, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (!Arg_AtLeast(argc, 2)) return;
    const float hsnap = QXGF(args, 0);
    Command_MoveSnap(Builtin_AsObject(self), hsnap, QXGF(args, 1));
}

void F_move_wrap(RValue*, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    CInstance* instance = Instance_FromObject(Builtin_AsObject(self));
    if (!Arg_AtLeast(argc, 3) || !instance || !g_RunRoom) return;
    const bool hor = QXGB(args, 0);
    const bool vert = QXGB(args, 1);
    const float margin = QXGF(args, 2);
    float x = instance->x;
    float y = instance->y;
    const float width = float(g_RunRoom->width);
    const float height = float(g_RunRoom->height);
    if (hor) {
        if (x < -margin) x = width + x + 2.0f * margin;
        if (x > width + margin) x = x - width - 2.0f * margin;
    }
    if (vert) {
        if (y < -margin) y = height + y + 2.0f * margin;
        if (y > height + margin) y = y - height - 2.0f * margin;
    }
    instance->SetPosition(x, y);
}

void F_move_random(RValue*, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    CInstance* instance = Instance_FromObject(Builtin_AsObject(self));
    if (!Arg_AtLeast(argc, 2) || !instance || !g_RunRoom) return;
    const int32_t hsnap = QXGI32(args, 0);
    const int32_t vsnap = QXGI32(args, 1);
    int32_t xmin = 0, xmax = g_RunRoom->width, ymin = 0, ymax = g_RunRoom->height;
    if (Sprite_Exists(instance->spriteIndex) || Sprite_Exists(instance->maskIndex)) {
        // The box stays inside the room.
        RefreshBox(instance);
        const BoundingBox& b = instance->bbox;
        xmin = int32_t(std::lrint(instance->x - float(b.left)));
        xmax = int32_t(std::lrint(float(g_RunRoom->width) + instance->x - float(b.right)));
        ymin = int32_t(std::lrint(instance->y - float(b.top)));
        ymax = int32_t(std::lrint(float(g_RunRoom->height) + instance->y - float(b.bottom)));
    }
    for (int32_t attempt = 0; attempt < kRandomAttempts; ++attempt) {
        // An empty range gives its minimum (Random_Mod(0) is 0).
        float x = float(xmin + int32_t(Random_Mod(xmax - xmin)));
        float y = float(ymin + int32_t(Random_Mod(ymax - ymin)));
        if (hsnap > 0) x = float(hsnap) * std::floor(x / float(hsnap));
        if (vsnap > 0) y = float(vsnap) * std::floor(y / float(vsnap));
        if (Command_PlaceFree(instance, x, y)) {
            instance->SetPosition(x, y);
            return;
        }
    }
}

template <bool All>
void MoveContact(RValue*, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (!Arg_AtLeast(argc, 2)) return;
    const float direction = QXGF(args, 0);
    Command_MoveContact(Builtin_AsObject(self), direction, QXGF(args, 1), All);
}

template <bool All>
void MoveOutside(RValue*, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (!Arg_AtLeast(argc, 2)) return;
    const float direction = QXGF(args, 0);
    Command_MoveOutside(Builtin_AsObject(self), direction, QXGF(args, 1), All);
}

template <bool All>
void MoveBounce(RValue*, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (!Arg_AtLeast(argc, 1)) return;
    Command_MoveBounce(Builtin_AsObject(self), QXGB(args, 0), All);
}

void F_move_contact_solid(RValue* r, CInstance* s, CInstance* o, int32_t c, RValue* a)
{
    MoveContact<false>(r, s, o, c, a);
}

void F_move_contact_all(RValue* r, CInstance* s, CInstance* o, int32_t c, RValue* a)
{
    MoveContact<true>(r, s, o, c, a);
}

void F_move_outside_solid(RValue* r, CInstance* s, CInstance* o, int32_t c, RValue* a)
{
    MoveOutside<false>(r, s, o, c, a);
}

void F_move_outside_all(RValue* r, CInstance* s, CInstance* o, int32_t c, RValue* a)
{
    MoveOutside<true>(r, s, o, c, a);
}

void F_move_bounce_solid(RValue* r, CInstance* s, CInstance* o, int32_t c, RValue* a)
{
    MoveBounce<false>(r, s, o, c, a);
}

void F_move_bounce_all(RValue* r, CInstance* s, CInstance* o, int32_t c, RValue* a)
{
    MoveBounce<true>(r, s, o, c, a);
}

void F_path_start(RValue*, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    CInstance* instance = Instance_FromObject(Builtin_AsObject(self));
    if (!Arg_AtLeast(argc, 4) || !instance) return;
    const int32_t path = QXGI32(args, 0);
    const float speed = QXGF(args, 1);
    const int32_t endAction = QXGI32(args, 2);
    const bool absolute = QXGB(args, 3);
    instance->StartPath(path, speed, 1.0f, 0.0f, !absolute, endAction);
}

void F_path_end(RValue*, CInstance* self, CInstance*, int32_t, RValue*)
{
    CInstance* instance = Instance_FromObject(Builtin_AsObject(self));
    if (instance) instance->StartPath(-1, 0.0f, 1.0f, 0.0f, true, 0);
}
