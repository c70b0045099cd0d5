// The motion built-ins of the game group: motion vectors, heading for a
// point, grid snap, wrap and random placement in the room, stepping up to
// or out of contact, bouncing, and starting or ending a path. They move the
// calling instance through CInstance's setters, so position, speed,
// direction and the box stay consistent. The _solid forms probe with
// Command_PlaceFree (solid instances only), the _all forms with
// Command_PlaceEmpty against every instance. Angles use the single-precision
// pi; a unit step in direction d is (cos d, -sin d). Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/function_table.h"

class QXObjectBase;

// The commands raise "current self is not an instance" for any other self.
// hspeed and vspeed towards (x, y), then the speed.
void Command_MoveTowardsPoint(QXObjectBase* self, float x, float y, float speed);
// x to the nearest multiple of hsnap (ties to even) when hsnap > 0; y alike.
void Command_MoveSnap(QXObjectBase* self, float hsnap, float vsnap);
// Up to lrint(maxdist) unit steps (1000 for maxdist <= 0) while the next
// position is free; nothing when the current one is not.
void Command_MoveContact(QXObjectBase* self, float direction, float maxdist, bool all);
// Unit steps while the position is not free, at most as many as above.
void Command_MoveOutside(QXObjectBase* self, float direction, float maxdist, bool all);
// Back to the previous position when stuck, then the advanced search of
// free directions in 10-degree steps, or the simple flip of hspeed and
// vspeed by the blocked axes.
void Command_MoveBounce(QXObjectBase* self, bool advanced, bool all);

ENGINE_BUILTIN(motion_set);
ENGINE_BUILTIN(motion_add);
ENGINE_BUILTIN(move_towards_point);
ENGINE_BUILTIN(move_snap);
// (hor, vert, margin): by the instance's x and y; nothing without a room.
ENGINE_BUILTIN(move_wrap);
// (hsnap, vsnap): up to 100 random places in the room that keep the box
// inside it; the first free one is taken, else the instance stays.
ENGINE_BUILTIN(move_random);
ENGINE_BUILTIN(move_contact_solid);
ENGINE_BUILTIN(move_contact_all);
ENGINE_BUILTIN(move_outside_solid);
ENGINE_BUILTIN(move_outside_all);
ENGINE_BUILTIN(move_bounce_solid);
ENGINE_BUILTIN(move_bounce_all);
// (path, speed, endaction, absolute): scale 1, orientation 0; a negative
// speed starts at the path's end.
ENGINE_BUILTIN(path_start);
ENGINE_BUILTIN(path_end);
