// The collision service: the running room's one collision tree (an RTree of
// instances, rtree.h), the all-tracked switch (g_CollisionTrackAll) and two
// intrusive instance lists, pending (boxes to refresh before a search) and
// moved (for the collision events), which own no instance. Instances reach
// it through Collision_Enqueue, Collision_UpdateInstance and
// Collision_Remove whenever their box or tree membership may change. Main
// thread only.
#pragma once

#include <cstdint>

#include "engine/world/rtree.h"

class CInstance;
struct BoundingBox;
struct CObjectDef;

// The tree of the collision service.
using CollisionRTree = RTree<CInstance*, int, float, 6, 2>;
extern template class RTree<CInstance*, int, float, 6, 2>;

// Node-pool block size of the collision tree.
constexpr int COLLISION_TREE_BLOCK_SIZE = 1024;
// More pending deletions than this drop the tree and rebuild it afterwards.
constexpr int32_t COLLISION_REBUILD_THRESHOLD = 250;

// Target values of the queries.
constexpr int32_t COLLISION_TARGET_SELF = -1;
constexpr int32_t COLLISION_TARGET_OTHER = -2;
constexpr int32_t COLLISION_TARGET_ALL = -3;
constexpr int32_t COLLISION_TARGET_NOONE = -4;
constexpr int32_t COLLISION_FIRST_INSTANCE_ID = 100000;

// Collision_PrepareQuery answers.
constexpr int32_t COLLISION_QUERY_NONE = -1;
constexpr int32_t COLLISION_QUERY_TREE = 1;
constexpr int32_t COLLISION_QUERY_DIRECT = 2;

// ---- The collision service ---------------------------------------------------

// The tree; null until first needed.
CollisionRTree* Collision_GetTree();
// Min/max form of an instance box.
CollisionRTree::Rect Collision_Normalise(const BoundingBox& box);
// Whether the instance belongs in the tree: its object is collidable and
// the all-tracked switch is on, its object takes part in collision events or
// is query-tracked, or the instance is solid.
bool Collision_Tracks(const CInstance* instance);

// An instance placed in a room: tree made when missing, box recomputed with
// tree update, then Collision_EnqueueChecked.
void Collision_EnsureTree(CInstance* instance);
// Set when the collision tree keeps every instance.
extern bool g_CollisionTrackAll;

// An instance whose box or tree membership may have changed: nothing (0)
// unless the object has a tree flag, the instance is solid or the
// all-tracked switch is on; else pending list, then Collision_EnqueueChecked
// (1).
int32_t Collision_Enqueue(CInstance* instance);
// Onto the moved list when the object takes part in collision events.
void Collision_EnqueueChecked(CInstance* instance);
// Every pending box and tree entry brought up to date; the list emptied.
// A rebuild left due by a mass deletion runs first.
void Collision_FlushPending();
// Moves the instance's entry after its box changed from previous.
void Collision_UpdateInstance(CInstance* instance, const BoundingBox& previous);
// Out of the tree and both lists.
void Collision_Remove(CInstance* instance);
// A new empty tree; both lists emptied.
void Collision_ResetTree();
// A new tree filled from the running room's active instances; with
// resetQueryFlags the query-tracked flag leaves every definition first.
void Collision_RebuildTree(bool resetQueryFlags);
// Freeing the running room: an empty tree, query flags and the all-tracked
// switch cleared.
void Collision_FreeRoom();
// The room's reset hook: Collision_ResetTree, and when more than
// COLLISION_REBUILD_THRESHOLD instances await deletion, a rebuild (keeping
// query flags) due before the next search.
void Collision_ResetTreeForDeletion();
// Makes the target's instances searchable and says how to find them:
// COLLISION_QUERY_NONE, _TREE or _DIRECT. For an object index the
// definition goes to *outDef (may be null).
int32_t Collision_PrepareQuery(int32_t target, CObjectDef** outDef);

// The moved list, front first. Pushing puts an instance at the front.
CInstance* Collision_MovedFront();
void Collision_PushMoved(CInstance* instance);
void Collision_UnlinkMoved(CInstance* instance);
void Collision_ClearMoved();
bool Collision_IsMoved(const CInstance* instance);
bool Collision_IsPending(const CInstance* instance);
int32_t Collision_PendingCount();
int32_t Collision_MovedCount();

// Drops the tree and both lists for good (shutdown and tests).
void Collision_Shutdown();
