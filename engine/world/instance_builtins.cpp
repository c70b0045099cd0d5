#include "engine/world/instance_builtins.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/assets/sprite_table.h"
#include "engine/core/argument_checks.h"
#include "engine/core/conversions.h"
#include "engine/core/rvalue.h"
#include "engine/data/gen8.h"
#include "engine/world/event_dispatch.h"
#include "engine/world/instance.h"
#include "engine/world/instance_commands.h"
#include "engine/world/instance_iterator.h"
#include "engine/world/instance_run_lists.h"
#include "engine/world/object_def.h"
#include "engine/world/room.h"

namespace {

constexpr int32_t kSelf = -1;
constexpr int32_t kOther = -2;
constexpr int32_t kAll = -3;
constexpr int32_t kNoone = -4;
constexpr int32_t kFirstInstanceId = 100000;
constexpr float kNoDistance = 1000000.0f;

bool IsLive(const CInstance* instance)
{
    return instance && !(instance->instanceFlags & (INSTFLAG_DESTROYED | INSTFLAG_DEACTIVATED));
}

// Deactivated and not destroyed.
bool IsExactlyDeactivated(const CInstance* instance)
{
    return (instance->instanceFlags & (INSTFLAG_DESTROYED | INSTFLAG_DEACTIVATED)) == INSTFLAG_DEACTIVATED;
}

void RefreshBox(CInstance* instance)
{
    if (instance->instanceFlags & INSTFLAG_BBOX_DIRTY) instance->ComputeBoundingBox(true);
}

// Script-object mode answers the instance itself (a null object for none).
void SetInstanceResult(RValue* result, CInstance* instance, double none)
{
    if (g_DataFileSettings.optionFlag) {
        RValue_Release(result);
        result->pObj = instance;
        result->kind = VALUE_OBJECT;
        return;
    }
    RValue_SetReal(result, instance ? double(instance->id) : none);
}

void SetIdResult(RValue* result, const CInstance* instance)
{
    RValue_SetReal(result, instance ? double(instance->id) : double(kNoone));
}

// Calls body on each live instance of target (walked as the iterator
// walks, so the body may change the lists).
template <typename Body>
void ForEachLive(int32_t target, QXObjectBase* self, QXObjectBase* other, Body body)
{
    InstanceIterator it;
    for (it.Init(target, self, other, false); it.Current(); it.Next()) {
        CInstance* instance = it.CurrentInstance();
        if (IsLive(instance)) body(instance);
    }
}

// ---- Activation -------------------------------------------------------------------

void Queue(CInstance* instance)
{
    List_AddUnique(&g_InstanceRunLists.activationChanged, instance);
}

void Deactivate(CInstance* instance)
{
    instance->SetDeactivated(true);
    Queue(instance);
}

void Activate(CInstance* instance)
{
    Queue(instance);
    instance->SetDeactivated(false);
}

// The live instances: the active list's, then, while activations are
// pending, those still in the deactivated list.
std::vector<CInstance*> LiveSnapshot()
{
    std::vector<CInstance*> snapshot;
    if (!g_RunRoom) return snapshot;
    for (CInstance* i = g_RunRoom->activeInstances.head; i; i = i->roomNext) {
        if (IsLive(i)) snapshot.push_back(i);
    }
    if (!g_InstanceRunLists.activationChanged.empty()) {
        for (CInstance* i = g_RunRoom->deactivatedInstances.head; i; i = i->roomNext) {
            if (IsLive(i)) snapshot.push_back(i);
        }
    }
    return snapshot;
}

// The deactivated instances: those of the active list while activations
// are pending, then the deactivated list's.
std::vector<CInstance*> DeactivatedSnapshot()
{
    std::vector<CInstance*> snapshot;
    if (!g_RunRoom) return snapshot;
    if (!g_InstanceRunLists.activationChanged.empty()) {
        for (CInstance* i = g_RunRoom->activeInstances.head; i; i = i->roomNext) {
            if (IsExactlyDeactivated(i)) snapshot.push_back(i);
        }
    }
    for (CInstance* i = g_RunRoom->deactivatedInstances.head; i; i = i->roomNext) {
        if (IsExactlyDeactivated(i)) snapshot.push_back(i);
    }
    return snapshot;
}

struct Region {
    float x1, y1, x2, y2;
};

Region ReadRegion(const RValue* args)
{
    const float left = QXGF(args, 0);
    const float top = QXGF(args, 1);
    return {left, top, left + QXGF(args, 2), top + QXGF(args, 3)};
}

// Touching the region counts as inside.
bool BoxOutside(const CInstance* instance, const Region& r)
{
    const BoundingBox& b = instance->bbox;
    return r.y2 < float(b.top) || r.y1 > float(b.bottom) || r.x2 < float(b.left) || r.x1 > float(b.right);
}

bool HasShape(const CInstance* instance)
{
    return Sprite_Exists(instance->spriteIndex) || Sprite_Exists(instance->maskIndex);
}

// ---- Nearest and furthest ---------------------------------------------------------

template <typename Better>
CInstance* Extreme(float x, float y, int32_t target, float start, Better better)
{
    if (!g_RunRoom || target >= kFirstInstanceId) return nullptr;
    CInstance* best = nullptr;
    float bestDistance = start;
    const auto consider = [&](CInstance* instance) {
        if (!IsLive(instance)) return;
        const float dx = instance->x - x;
        const float dy = instance->y - y;
        const float d = dx * dx + dy * dy;
        if (better(d, bestDistance)) {
            bestDistance = d;
            best = instance;
        }
    };
    if (target == kAll) {
        for (CInstance* i = g_RunRoom->activeInstances.head; i; i = i->roomNext) consider(i);
    } else if (const CObjectDef* def = Object_GetDef(target)) {
        for (CInstance* i : def->recursiveInstances) consider(i);
    }
    return best;
}

int32_t CountPendingOf(const std::vector<CInstance*>& list, int32_t objectIndex)
{
    int32_t n = 0;
    for (const CInstance* i : list) n += IsLive(i) && i->objectIndex == objectIndex ? 1 : 0;
    return n;
}

void DestroyTarget(QXObjectBase* self, QXObjectBase* other, int32_t target, bool perf)
{
    ForEachLive(target, self, other, [perf](CInstance* instance) {
        if (perf) {
            Command_InstanceDestroy(instance);
        } else {
            Command_InstanceDestroyNoEvent(instance);
        }
    });
}

} // namespace

// ---- Commands and direct forms --------------------------------------------------------

int32_t Command_InstanceNumber(int32_t target)
{
    if (!g_RunRoom) return 0;
    if (target == kAll) {
        int32_t n = 0;
        for (const CInstance* i = g_RunRoom->activeInstances.head; i; i = i->roomNext) n += IsLive(i) ? 1 : 0;
        return n;
    }
    if (target >= kFirstInstanceId) return IsLive(Instance_FindById(target)) ? 1 : 0;
    const CObjectDef* def = Object_GetDef(target);
    if (!def) return 0;
    int32_t n = 0;
    for (const CInstance* i : def->recursiveInstances) {
        n += IsLive(i) && !(i->instanceFlags & INSTFLAG_OBJECT_CHANGED) ? 1 : 0;
    }
    return n + CountPendingOf(g_InstanceRunLists.objectChanged, target) +
           CountPendingOf(g_InstanceRunLists.activationChanged, target);
}

CInstance* Command_InstanceNearest(float x, float y, int32_t target)
{
    return Extreme(x, y, target, 3.4028235e38f, [](float d, float best) { return d < best; });
}

CInstance* Command_InstanceFurthest(float x, float y, int32_t target)
{
    return Extreme(x, y, target, -1.0f, [](float d, float best) { return d > best; });
}

bool Direct_instance_exists(QXObjectBase* self, QXObjectBase* other, int32_t target)
{
    InstanceIterator it;
    for (it.Init(target, self, other, false); it.Current(); it.Next()) {
        if (IsLive(it.CurrentInstance())) return true;
    }
    return false;
}

int32_t Direct_instance_number(QXObjectBase* self, QXObjectBase* other, int32_t target)
{
    if (target == kSelf) return IsLive(Instance_FromObject(self)) ? 1 : 0;
    if (target == kOther) return IsLive(Instance_FromObject(other)) ? 1 : 0;
    return Command_InstanceNumber(target);
}

void Direct_instance_change(QXObjectBase* self, int32_t objectIndex, bool perf)
{
    Command_InstanceChange(self, objectIndex, perf);
}

void Direct_instance_destroy(QXObjectBase* self, QXObjectBase* other, int32_t argc, RValue* args)
{
    const int32_t target = argc >= 1 ? RValue_ToInt32(args[0]) : kSelf;
    const bool perf = argc >= 2 ? RValue_ToBool(args[1]) : true;
    DestroyTarget(self, other, target, perf);
}

void Direct_instance_activate_object(QXObjectBase* self, QXObjectBase* other, int32_t target)
{
    if (target == kSelf || target == kOther) {
        CInstance* instance = Instance_FromObject(target == kSelf ? self : other);
        if (instance && !(instance->instanceFlags & INSTFLAG_DESTROYED)) Activate(instance);
        return;
    }
    if (target >= kFirstInstanceId) {
        CInstance* instance = Instance_FindById(target);
        if (instance && IsExactlyDeactivated(instance)) Activate(instance);
        return;
    }
    for (CInstance* instance : DeactivatedSnapshot()) {
        if (target == kAll || instance->objectIndex == target || Object_IsChildOf(instance->objectDef, target)) {
            Activate(instance);
        }
    }
}

// ---- Queries ---------------------------------------------------------------------------

void F_instance_exists(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (!Arg_AtLeast(argc, 1)) return;
    const bool exists = Direct_instance_exists(Builtin_AsObject(self), Builtin_AsObject(other), QXGI32(args, 0));
    RValue_SetReal(result, exists ? 1.0 : 0.0);
}

void F_instance_find(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    SetInstanceResult(result, nullptr, kNoone);
    if (!Arg_AtLeast(argc, 2)) return;
    const int32_t target = QXGI32(args, 0);
    const int32_t n = QXGI32(args, 1);
    int32_t counted = 0;
    InstanceIterator it;
    for (it.Init(target, Builtin_AsObject(self), Builtin_AsObject(other), false); it.Current(); it.Next()) {
        CInstance* instance = it.CurrentInstance();
        if (!IsLive(instance)) continue;
        if (counted++ == n) {
            SetInstanceResult(result, instance, kNoone);
            return;
        }
    }
}

void F_instance_number(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (!Arg_AtLeast(argc, 1)) return;
    RValue_SetReal(result, Direct_instance_number(Builtin_AsObject(self), Builtin_AsObject(other), QXGI32(args, 0)));
}

void F_instance_nearest(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetIdResult(result, nullptr);
    if (!Arg_AtLeast(argc, 3)) return;
    SetIdResult(result, Command_InstanceNearest(QXGF(args, 0), QXGF(args, 1), QXGI32(args, 2)));
}

void F_instance_furthest(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetIdResult(result, nullptr);
    if (!Arg_AtLeast(argc, 3)) return;
    SetIdResult(result, Command_InstanceFurthest(QXGF(args, 0), QXGF(args, 1), QXGI32(args, 2)));
}

// The index-th entry of the active list, destroyed and deactivated ones
// counted.
void F_instance_id_get(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetIdResult(result, nullptr);
    if (!Arg_AtLeast(argc, 1) || !g_RunRoom) return;
    const int32_t index = QXGI32(args, 0);
    if (index < 0) return;
    const CInstance* instance = g_RunRoom->activeInstances.head;
    for (int32_t k = 0; instance && k < index; ++k) instance = instance->roomNext;
    SetIdResult(result, instance);
}

// ---- Create, copy, change, destroy --------------------------------------------------------

void F_instance_create_depth(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetInstanceResult(result, nullptr, -1.0);
    if (!Arg_AtLeast(argc, 4)) return;
    const float x = QXGF(args, 0);
    const float y = QXGF(args, 1);
    const int32_t depth = QXGI32(args, 2);
    SetInstanceResult(result, Command_InstanceCreateDepth(QXGI32(args, 3), x, y, depth, nullptr), -1.0);
}

void F_instance_create_layer(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetInstanceResult(result, nullptr, kNoone);
    if (!Arg_AtLeast(argc, 4)) return;
    const float x = QXGF(args, 0);
    const float y = QXGF(args, 1);
    const int32_t object = QXGI32(args, 3);
    CInstance* made = args[2].Kind() == VALUE_STRING
                          ? Command_InstanceCreateLayerByName(object, x, y, QXGS(args, 2), nullptr)
                          : Command_InstanceCreateLayer(object, x, y, QXGI32(args, 2), nullptr);
    SetInstanceResult(result, made, kNoone);
}

void F_instance_copy(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    CInstance* source = Instance_FromObject(Builtin_AsObject(self));
    if (!g_RunRoom || !source) return;
    const bool perf = argc >= 1 && QXGB(args, 0);
    const int32_t id = Room_GetLastInstanceID() + 1;
    Room_SetLastInstanceID(id);
    auto* copy = new CInstance(source->x, source->y, id, source->objectIndex, true);
    copy->Copy(source, true);
    copy->id = id;
    // The copy enters the room's lists, its layer and the tree afresh.
    copy->instanceFlags &= ~(INSTFLAG_ON_LAYER | INSTFLAG_IN_TREE | INSTFLAG_IN_DEACTIVATED_LIST |
                             INSTFLAG_OBJECT_CHANGED | INSTFLAG_DESTROYING);
    ++g_InstanceLiveCount;
    g_RunRoom->AddInstance(copy);
    if (perf) {
        PerformEvent(copy, copy, EVENT_PRE_CREATE, 0);
        PerformEvent(copy, copy, EVENT_CREATE, 0);
        copy->instanceFlags |= INSTFLAG_CREATED;
    }
    RValue_SetReal(result, double(id));
}

void F_instance_change(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (!Arg_AtLeast(argc, 2)) return;
    const int32_t object = QXGI32(args, 0);
    Direct_instance_change(Builtin_AsObject(self), object, QXGB(args, 1));
}

void F_instance_destroy(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    const int32_t target = argc >= 1 ? QXGI32(args, 0) : kSelf;
    // perf is read only when both arguments are given.
    const bool perf = argc >= 2 ? QXGB(args, 1) : true;
    DestroyTarget(Builtin_AsObject(self), Builtin_AsObject(other), target, perf);
}

// ---- Activation ---------------------------------------------------------------------------

void F_instance_deactivate_all(RValue*, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (!Arg_AtLeast(argc, 1)) return;
    const bool notme = QXGB(args, 0);
    for (CInstance* instance : LiveSnapshot()) Deactivate(instance);
    CInstance* me = Instance_FromObject(Builtin_AsObject(self));
    if (notme && me && !(me->instanceFlags & INSTFLAG_DESTROYED)) Activate(me);
}

void F_instance_deactivate_object(RValue*, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    if (!Arg_AtLeast(argc, 1)) return;
    std::vector<CInstance*> found;
    ForEachLive(QXGI32(args, 0), Builtin_AsObject(self), Builtin_AsObject(other),
                [&found](CInstance* i) { found.push_back(i); });
    for (CInstance* instance : found) instance->SetDeactivated(true);
    for (CInstance* instance : found) Queue(instance);
}

void F_instance_deactivate_region(RValue*, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (!Arg_AtLeast(argc, 6)) return;
    const Region region = ReadRegion(args);
    const bool inside = QXGB(args, 4);
    const bool notme = QXGB(args, 5);
    CInstance* me = Instance_FromObject(Builtin_AsObject(self));
    bool meDeactivated = false;
    for (CInstance* instance : LiveSnapshot()) {
        RefreshBox(instance);
        if (BoxOutside(instance, region) == inside) continue;
        Deactivate(instance);
        meDeactivated = meDeactivated || instance == me;
    }
    if (notme && meDeactivated && !(me->instanceFlags & INSTFLAG_DESTROYED)) Activate(me);
}

void F_instance_activate_all(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    for (CInstance* instance : DeactivatedSnapshot()) Activate(instance);
}

void F_instance_activate_object(RValue*, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    if (!Arg_AtLeast(argc, 1)) return;
    Direct_instance_activate_object(Builtin_AsObject(self), Builtin_AsObject(other), QXGI32(args, 0));
}

void F_instance_activate_region(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (!Arg_AtLeast(argc, 5)) return;
    const Region r = ReadRegion(args);
    const bool inside = QXGB(args, 4);
    for (CInstance* instance : DeactivatedSnapshot()) {
        bool outside;
        if (HasShape(instance)) {
            RefreshBox(instance);
            outside = BoxOutside(instance, r);
        } else {
            outside = instance->y > r.y2 || r.y1 > instance->y || instance->x > r.x2 || instance->x < r.x1;
        }
        if (outside != inside && IsExactlyDeactivated(instance)) Activate(instance);
    }
}

// ---- Distances ----------------------------------------------------------------------------

void F_distance_to_point(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    CInstance* me = Instance_FromObject(Builtin_AsObject(self));
    if (!Arg_AtLeast(argc, 2) || !me) return;
    const double x = QXGR(args, 0);
    const double y = QXGR(args, 1);
    RefreshBox(me);
    const BoundingBox& b = me->bbox;
    const double dx = x < b.left ? x - b.left : (x > b.right ? x - b.right : 0.0);
    const double dy = y < b.top ? y - b.top : (y > b.bottom ? y - b.bottom : 0.0);
    RValue_SetReal(result, std::sqrt(dx * dx + dy * dy));
}

void F_distance_to_object(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    RValue_SetReal(result, kNoDistance);
    CInstance* me = Instance_FromObject(Builtin_AsObject(self));
    if (!Arg_AtLeast(argc, 1) || !me) return;
    float best = kNoDistance;
    ForEachLive(QXGI32(args, 0), Builtin_AsObject(self), Builtin_AsObject(other), [me, &best](CInstance* them) {
        if (them == me) return;
        RefreshBox(me);
        RefreshBox(them);
        const BoundingBox& a = me->bbox;
        const BoundingBox& b = them->bbox;
        const float dx =
            b.right < a.left ? float(b.right - a.left) : (a.right < b.left ? float(b.left - a.right) : 0.0f);
        const float dy =
            b.bottom < a.top ? float(b.bottom - a.top) : (a.bottom < b.top ? float(b.top - a.bottom) : 0.0f);
        best = std::min(best, std::sqrt(dx * dx + dy * dy));
    });
    RValue_SetReal(result, best);
}
