#include "engine/runtime/collision_events.h"

#include <vector>

#include "engine/world/instance.h"
#include "engine/world/instance_collision.h"
#include "engine/world/event_dispatch.h"
#include "engine/runtime/step_phases.h"
#include "engine/world/collision_tree.h"
#include "engine/world/object_def.h"
#include "engine/world/room.h"
#include "engine/assets/sprite_table.h"

namespace {

constexpr uint32_t kGone = INSTFLAG_DESTROYED | INSTFLAG_DEACTIVATED;
// Initial room of the pair list; it doubles when full and keeps its storage.
constexpr size_t kInitialPairCapacity = 32;
// The profiler's engine phase "HandleCollision".
constexpr int32_t kProfileIdHandleCollision = 0;

int32_t g_PassNumber = 0;
std::vector<CollisionEventPair> g_Pairs;
std::vector<CInstance*> g_Reexamine;

bool HasCollisionEvent(const CInstance* a, const CInstance* b)
{
    return Object_GetEvent(a->objectDef, EVENT_COLLISION, b->objectIndex) != nullptr ||
           Object_GetEvent(b->objectDef, EVENT_COLLISION, a->objectIndex) != nullptr;
}

// A partner is skipped once examined in this pass: it recorded the pair.
bool PairCallback(CInstance* entry, void* context)
{
    CInstance* self = static_cast<CInstance*>(context);
    if (entry == self || entry->collisionStamp == g_PassNumber) return true;
    if (HasCollisionEvent(self, entry)) g_Pairs.push_back({self, entry});
    return true;
}

// A precise mask with several frames can change without a move.
bool HasAnimatedPreciseMask(const CInstance* instance)
{
    if (!(instance->instanceFlags & INSTFLAG_PRECISE)) return false;
    const CSprite* mask = Sprite_Get(instance->maskIndex >= 0 ? instance->maskIndex : instance->spriteIndex);
    return mask && mask->frameCount > 1;
}

bool EitherSolid(const CInstance* a, const CInstance* b)
{
    return ((a->instanceFlags | b->instanceFlags) & INSTFLAG_SOLID) != 0;
}

void MoveBack(CInstance* instance)
{
    instance->SetPosition(instance->xprevious, instance->yprevious);
    if (const PathTimelineState* path = instance->pathTimeline) {
        instance->SetPathPosition(path->pathPositionPrevious);
    }
}

void MoveOn(CInstance* instance)
{
    Motion_FollowPath(instance);
    instance->SetPosition(instance->x + instance->hspeed, instance->y + instance->vspeed);
}

void FindPairs()
{
    // The flush makes the tree when instances wait for their first entry.
    Collision_FlushPending();
    const CollisionRTree* tree = Collision_GetTree();
    if (!tree) return;
    while (CInstance* instance = Collision_MovedFront()) {
        Collision_UnlinkMoved(instance);
        if (instance->instanceFlags & kGone) continue;
        tree->Search(Collision_Normalise(instance->bbox), PairCallback, instance);
        if (HasAnimatedPreciseMask(instance)) g_Reexamine.push_back(instance);
        instance->collisionStamp = g_PassNumber;
    }
}

void RaisePair(CInstance* a, CInstance* b)
{
    if (!a->Collision(b, true, false)) return;
    if ((a->instanceFlags | b->instanceFlags) & INSTFLAG_DEACTIVATED) return;
    // A lasting overlap is examined again next step.
    Collision_EnqueueChecked(b);
    if (EitherSolid(a, b)) {
        MoveBack(a);
        MoveBack(b);
    }
    PerformEvent(a, b, EVENT_COLLISION, b->objectIndex);
    PerformEvent(b, a, EVENT_COLLISION, a->objectIndex);
    if (EitherSolid(a, b)) {
        MoveOn(a);
        MoveOn(b);
        if (a->Collision(b, true, true)) {
            MoveBack(a);
            MoveBack(b);
        }
    }
}

} // namespace

void HandleCollision()
{
    const PhaseProfile profile(kProfileIdHandleCollision);
    if (g_Pairs.capacity() < kInitialPairCapacity) g_Pairs.reserve(kInitialPairCapacity);
    g_Pairs.clear();
    g_Reexamine.clear();
    FindPairs();
    ++g_PassNumber;
    Collision_ClearMoved();
    for (CInstance* instance : g_Reexamine) Collision_PushMoved(instance);
    // Events run only after every search of the pass has ended.
    for (size_t k = 0; k < g_Pairs.size(); ++k) RaisePair(g_Pairs[k].a, g_Pairs[k].b);
}

int32_t Collision_GetPassNumber()
{
    return g_PassNumber;
}

int32_t Collision_LastPairCount()
{
    return int32_t(g_Pairs.size());
}
