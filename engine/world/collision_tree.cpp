#include "engine/world/collision_tree.h"

#include <cstddef>

#include "engine/world/instance.h"
#include "engine/world/object_def.h"
#include "engine/world/object_def_internal.h"
#include "engine/world/room.h"
#include "engine/assets/skeleton.h"
#include "engine/world/instance_run_lists.h"

template class RTree<CInstance*, int, float, 6, 2>;

bool g_CollisionTrackAll = false;

namespace {

constexpr uint32_t kGone = INSTFLAG_DESTROYED | INSTFLAG_DEACTIVATED;

// The pending list links instances through dirtyLink, the moved list
// through treeLink; a link's list field names the sentinel that holds it.
struct CollisionService {
    CollisionService()
    {
        pending.MakeEmpty();
        moved.MakeEmpty();
    }
    CollisionRTree* tree = nullptr;
    InstanceLink pending;
    InstanceLink moved;
    // A mass deletion dropped the tree; the next search rebuilds it first.
    bool rebuildDue = false;
};

CollisionService& Service()
{
    static CollisionService service;
    return service;
}

// Offsets of the two links inside CInstance, measured on the first push
// (a list is never walked before something was pushed on it).
std::ptrdiff_t g_PendingLinkOffset = 0;
std::ptrdiff_t g_MovedLinkOffset = 0;

std::ptrdiff_t OffsetOf(const CInstance* instance, const InstanceLink* link)
{
    return reinterpret_cast<const char*>(link) - reinterpret_cast<const char*>(instance);
}

CInstance* FromLink(InstanceLink* link, std::ptrdiff_t offset)
{
    return reinterpret_cast<CInstance*>(reinterpret_cast<char*>(link) - offset);
}

void Unlink(InstanceLink* link)
{
    if (!link->list) return;
    link->prev->next = link->next;
    link->next->prev = link->prev;
    link->MakeEmpty();
}

void PushFront(InstanceLink* head, InstanceLink* link)
{
    Unlink(link);
    link->next = head->next;
    link->prev = head;
    head->next->prev = link;
    head->next = link;
    link->list = head;
}

void EmptyList(InstanceLink* head)
{
    while (head->next != head) Unlink(head->next);
}

int32_t CountList(const InstanceLink* head)
{
    int32_t count = 0;
    for (const InstanceLink* l = head->next; l != head; l = l->next) ++count;
    return count;
}

CollisionRTree* EnsureTreeExists()
{
    CollisionService& s = Service();
    if (!s.tree) s.tree = new CollisionRTree(COLLISION_TREE_BLOCK_SIZE);
    return s.tree;
}

// Removal with the given rectangle first; the root's cover reaches every
// entry when the box changed since insertion. A second miss is ignored.
void RemoveEntry(CollisionRTree* tree, CInstance* instance, const CollisionRTree::Rect& rect)
{
    if (tree->Remove(rect, instance)) tree->Remove(CollisionRTree::NodeCover(tree->Root()), instance);
}

void RunDueRebuild()
{
    if (Service().rebuildDue) Collision_RebuildTree(false);
}

// An instance a query needs that has no entry yet.
void InsertForQuery(CollisionRTree* tree, CInstance* instance)
{
    if (instance->instanceFlags & (INSTFLAG_IN_TREE | kGone)) return;
    if (instance->spriteIndex < 0 && instance->maskIndex < 0) return;
    if (!instance->objectDef || !(instance->objectDef->flags & OBJDEF_FRESH)) return;
    if (instance->instanceFlags & INSTFLAG_BBOX_DIRTY) instance->ComputeBoundingBox(false);
    tree->Insert(Collision_Normalise(instance->bbox), instance);
    instance->instanceFlags |= INSTFLAG_IN_TREE;
}

} // namespace

CollisionRTree* Collision_GetTree()
{
    return Service().tree;
}

CollisionRTree::Rect Collision_Normalise(const BoundingBox& box)
{
    return CollisionRTree::Rect{std::min(box.left, box.right), std::min(box.top, box.bottom),
                                std::max(box.left, box.right), std::max(box.top, box.bottom)};
}

bool Collision_Tracks(const CInstance* instance)
{
    const CObjectDef* def = instance->objectDef;
    if (!def || !(def->flags & OBJDEF_FRESH)) return false;
    return g_CollisionTrackAll || (def->flags & OBJDEF_TREE_FLAGS) || (instance->instanceFlags & INSTFLAG_SOLID);
}

void Collision_EnsureTree(CInstance* instance)
{
    EnsureTreeExists();
    instance->ComputeBoundingBox(true);
    Collision_EnqueueChecked(instance);
}

int32_t Collision_Enqueue(CInstance* instance)
{
    const uint32_t objectFlags = instance->objectDef ? instance->objectDef->flags : 0;
    // With the all-tracked switch on, every entry must follow its box, also
    // for objects whose query flag a room start cleared or that came later:
    // a stale entry misses its instance, and a search that meets one would
    // refresh the box, and so change the tree, from inside the search.
    if (!(objectFlags & OBJDEF_TREE_FLAGS) && !(instance->instanceFlags & INSTFLAG_SOLID) && !g_CollisionTrackAll) {
        return 0;
    }
    g_PendingLinkOffset = OffsetOf(instance, &instance->dirtyLink);
    PushFront(&Service().pending, &instance->dirtyLink);
    Collision_EnqueueChecked(instance);
    return 1;
}

void Collision_EnqueueChecked(CInstance* instance)
{
    if (instance->objectDef && (instance->objectDef->flags & OBJDEF_COLLISION)) Collision_PushMoved(instance);
}

void Collision_FlushPending()
{
    RunDueRebuild();
    InstanceLink& pending = Service().pending;
    while (pending.next != &pending) {
        CInstance* instance = FromLink(pending.next, g_PendingLinkOffset);
        Unlink(&instance->dirtyLink);
        if (instance->instanceFlags & kGone) continue;
        if (const CSkeletonInstance* skeleton = instance->GetSkeleton()) {
            const BoundingBox previous = instance->bbox;
            if (skeleton->ComputeBoundingBox(&instance->bbox, instance->imageIndex, instance->x, instance->y,
                                             instance->imageXScale, instance->imageYScale, instance->imageAngle)) {
                instance->instanceFlags &= ~INSTFLAG_BBOX_DIRTY;
                Collision_UpdateInstance(instance, previous);
                continue;
            }
        }
        instance->ComputeBoundingBox(true);
    }
}

void Collision_UpdateInstance(CInstance* instance, const BoundingBox& previous)
{
    const uint32_t flags = instance->instanceFlags;
    if ((flags & kGone) && !(flags & INSTFLAG_IN_TREE)) return;
    if (!Collision_Tracks(instance)) return;
    CollisionRTree* tree = EnsureTreeExists();
    const CollisionRTree::Rect before = Collision_Normalise(previous);
    const CollisionRTree::Rect after = Collision_Normalise(instance->bbox);
    if (flags & INSTFLAG_IN_TREE) {
        if (before == after) return;
        RemoveEntry(tree, instance, before);
    }
    tree->Insert(after, instance);
    instance->instanceFlags |= INSTFLAG_IN_TREE;
}

void Collision_Remove(CInstance* instance)
{
    CollisionService& s = Service();
    if (s.tree && (instance->instanceFlags & INSTFLAG_IN_TREE)) {
        RemoveEntry(s.tree, instance, Collision_Normalise(instance->bbox));
        instance->instanceFlags &= ~INSTFLAG_IN_TREE;
    }
    Unlink(&instance->dirtyLink);
    Unlink(&instance->treeLink);
}

void Collision_ResetTree()
{
    CollisionService& s = Service();
    delete s.tree;
    s.tree = new CollisionRTree(COLLISION_TREE_BLOCK_SIZE);
    EmptyList(&s.pending);
    EmptyList(&s.moved);
    s.rebuildDue = false;
}

void Collision_RebuildTree(bool resetQueryFlags)
{
    CollisionService& s = Service();
    s.rebuildDue = false;
    delete s.tree;
    s.tree = new CollisionRTree(COLLISION_TREE_BLOCK_SIZE);
    CRoom* room = g_RunRoom;
    if (!room) return;
    if (resetQueryFlags) Object_ForEach([](int32_t, CObjectDef* def) { def->flags &= ~OBJDEF_ANCESTOR_COLLISION; });
    for (CInstance* instance = room->activeInstances.head; instance; instance = instance->roomNext) {
        instance->instanceFlags = (instance->instanceFlags & ~INSTFLAG_IN_TREE) | INSTFLAG_BBOX_DIRTY;
        Collision_Enqueue(instance);
        const CObjectDef* def = instance->objectDef;
        if (!(instance->instanceFlags & kGone) && def && (def->flags & OBJDEF_FRESH)) {
            instance->ComputeBoundingBox(true);
        }
    }
    for (CInstance* instance = room->deactivatedInstances.head; instance; instance = instance->roomNext) {
        instance->instanceFlags &= ~INSTFLAG_IN_TREE;
    }
}

void Collision_FreeRoom()
{
    Collision_ResetTree();
    Object_ForEach([](int32_t, CObjectDef* def) { def->flags &= ~OBJDEF_ANCESTOR_COLLISION; });
    g_CollisionTrackAll = false;
}

void Collision_ResetTreeForDeletion()
{
    const bool massDeletion = g_InstanceRunLists.markedForDeletion > COLLISION_REBUILD_THRESHOLD;
    Collision_ResetTree();
    Service().rebuildDue = massDeletion;
}

int32_t Collision_PrepareQuery(int32_t target, CObjectDef** outDef)
{
    RunDueRebuild();
    if (target >= COLLISION_FIRST_INSTANCE_ID) return COLLISION_QUERY_DIRECT;
    if (target == COLLISION_TARGET_ALL) {
        if (g_CollisionTrackAll) return COLLISION_QUERY_TREE;
        g_CollisionTrackAll = true;
        CollisionRTree* tree = EnsureTreeExists();
        Object_ForEach([tree](int32_t, CObjectDef* def) {
            if (def->flags & OBJDEF_TREE_FLAGS) return;
            def->flags |= OBJDEF_ANCESTOR_COLLISION;
            for (CInstance* instance : def->instances) InsertForQuery(tree, instance);
        });
        return COLLISION_QUERY_TREE;
    }
    CObjectDef* def = Object_GetDef(target);
    if (outDef) *outDef = def;
    if (!def || def->recursiveInstances.empty()) return COLLISION_QUERY_NONE;
    const CollisionRTree* existing = Service().tree;
    // So few instances are cheaper to test than a search is.
    if (existing && int64_t(def->recursiveInstances.size()) < existing->RootLevel()) return COLLISION_QUERY_DIRECT;
    if ((def->flags & OBJDEF_TREE_FLAGS) || g_CollisionTrackAll) return COLLISION_QUERY_TREE;
    def->MarkCollisionDescendants();
    CollisionRTree* tree = EnsureTreeExists();
    for (CInstance* instance : def->recursiveInstances) InsertForQuery(tree, instance);
    return COLLISION_QUERY_TREE;
}

CInstance* Collision_MovedFront()
{
    InstanceLink& moved = Service().moved;
    return moved.next == &moved ? nullptr : FromLink(moved.next, g_MovedLinkOffset);
}

void Collision_PushMoved(CInstance* instance)
{
    g_MovedLinkOffset = OffsetOf(instance, &instance->treeLink);
    PushFront(&Service().moved, &instance->treeLink);
}

void Collision_UnlinkMoved(CInstance* instance)
{
    Unlink(&instance->treeLink);
}

void Collision_ClearMoved()
{
    EmptyList(&Service().moved);
}

bool Collision_IsMoved(const CInstance* instance)
{
    return instance->treeLink.list == &Service().moved;
}

bool Collision_IsPending(const CInstance* instance)
{
    return instance->dirtyLink.list == &Service().pending;
}

int32_t Collision_PendingCount()
{
    return CountList(&Service().pending);
}

int32_t Collision_MovedCount()
{
    return CountList(&Service().moved);
}

void Collision_Shutdown()
{
    CollisionService& s = Service();
    EmptyList(&s.pending);
    EmptyList(&s.moved);
    delete s.tree;
    s.tree = nullptr;
    s.rebuildDue = false;
}
