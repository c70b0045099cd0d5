// Collision queries: the cores of the collision_*, instance_place,
// instance_position, place_* and position_* built-ins. A target (object
// index with descendants, instance id, or all) names the candidates, found
// through the collision tree or by walking the target's instances as
// Collision_PrepareQuery decides; each candidate's own shape test decides.
// Queries run no events and leave instances where they were (place tests
// move self and back); hits go to a caller-owned vector. One query at a
// time, main thread only: a search callback must not start another query.
#pragma once

#include <cstdint>
#include <vector>

class CInstance;
class QXObjectBase;

// The instances a list form found, in search order.
using CollisionHits = std::vector<CInstance*>;

// "current self is not an instance".
extern const char* const kCollisionNotAnInstance;

// Whether a tree entry passes the target filter: active, an instance
// object, and the target itself, one of its descendants' or all.
bool Collision_MatchesTarget(const CInstance* candidate, int32_t target);

// Shape queries. self is skipped when notme is set; a target that names
// nothing gives null. With hits every match is appended and the first is
// answered; without, the first match ends the query.
CInstance* Command_CollisionRectangle(QXObjectBase* self, float x1, float y1, float x2, float y2, int32_t target,
                                      bool precise, bool notme, CollisionHits* hits);
CInstance* Command_CollisionLine(QXObjectBase* self, float x1, float y1, float x2, float y2, int32_t target,
                                 bool precise, bool notme, CollisionHits* hits);
// Never through the tree.
CInstance* Command_CollisionEllipse(QXObjectBase* self, float x1, float y1, float x2, float y2, int32_t target,
                                    bool precise, bool notme, CollisionHits* hits);
CInstance* Command_CollisionPoint(QXObjectBase* self, float x, float y, int32_t target, bool precise, bool notme,
                                  CollisionHits* hits);
// Precise point test over the target's instances, self included.
CInstance* Command_InstancePosition(float x, float y, int32_t target, CollisionHits* hits);
// Direct form of position_meeting and position_empty.
bool Command_PositionMeeting(float x, float y, int32_t target);
// position_meeting: self (-1) and other (-2) resolve to ids; tree searches
// use the truncated point.
bool Collision_PositionMeeting(QXObjectBase* self, QXObjectBase* other, float x, float y, int32_t target);

// Place tests: self moved to (x, y) against the candidates. A self that is
// not an instance raises kCollisionNotAnInstance (silenced: null / false).
CInstance* Command_InstancePlace(QXObjectBase* self, float x, float y, int32_t target, CollisionHits* hits);
bool Command_PlaceMeeting(QXObjectBase* self, int32_t target, float x, float y);
// True when nothing of the target meets self at (x, y); true outside a room.
bool Command_PlaceEmpty(QXObjectBase* self, float x, float y, int32_t target);
// True when no solid instance meets self at (x, y).
bool Command_PlaceFree(QXObjectBase* self, float x, float y);
// Whether self's position lies on the grid of each positive snap.
bool Collision_PlaceSnapped(const CInstance* self, double hsnap, double vsnap);

// Every active instance containing the point, in list order: destroyed
// with events, or changed into object (raises "Asking to change into
// non-existing object: %d" for a missing one).
void Command_PositionDestroy(float x, float y);
void Command_PositionChange(float x, float y, int32_t object, bool runEvents);

// Ascending squared distance of each instance's position from (x, y);
// equal distances in no fixed order, a NaN distance last.
void Collision_SortByDistance(CollisionHits* hits, double x, double y);

