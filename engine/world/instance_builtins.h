// The instance built-ins of the game group: queries over a target, create,
// copy, change and destroy, activation by target and by region, distances.
// A live instance is neither destroyed nor deactivated. (De)activation sets
// the flag at once and queues the instance on the step's activation queue;
// the room moves it between its lists after the phase, so the snapshots look
// at both lists meanwhile. In script-object mode (header bit 15) create and
// find answer the instance itself, else its id. The Direct_ forms are what
// compiled code calls instead of the table. Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/function_table.h"

class QXObjectBase;

// Live instances of a target: all (-3) the active list's; an instance id
// 1 when that instance is live; an object its recursive list's (leaving out
// instances that changed object this step) and those of this step's
// object-change and activation queues whose object is exactly it. 0 without
// a room.
int32_t Command_InstanceNumber(int32_t target);
// The live instance of all (-3) or of an object nearest to / furthest from
// (x, y); the earliest wins a tie; null for an instance id or none.
CInstance* Command_InstanceNearest(float x, float y, int32_t target);
CInstance* Command_InstanceFurthest(float x, float y, int32_t target);

bool Direct_instance_exists(QXObjectBase* self, QXObjectBase* other, int32_t target);
// self (-1) and other (-2): 1 when live, else 0; any other target as
// Command_InstanceNumber.
int32_t Direct_instance_number(QXObjectBase* self, QXObjectBase* other, int32_t target);
void Direct_instance_change(QXObjectBase* self, int32_t objectIndex, bool perf);
// ([obj [, perf]]): args[0] read as int32, args[1] as bool.
void Direct_instance_destroy(QXObjectBase* self, QXObjectBase* other, int32_t argc, RValue* args);
void Direct_instance_activate_object(QXObjectBase* self, QXObjectBase* other, int32_t target);

ENGINE_BUILTIN(instance_find);
ENGINE_BUILTIN(instance_exists);
ENGINE_BUILTIN(instance_number);
ENGINE_BUILTIN(instance_nearest);
ENGINE_BUILTIN(instance_furthest);
ENGINE_BUILTIN(instance_id_get);
ENGINE_BUILTIN(instance_create_depth);
ENGINE_BUILTIN(instance_create_layer);
// (perf): a copy of self with the next id; -1 without a room.
ENGINE_BUILTIN(instance_copy);
ENGINE_BUILTIN(instance_change);
// ([obj [, perf]]): without perf only Clean Up runs.
ENGINE_BUILTIN(instance_destroy);
ENGINE_BUILTIN(instance_deactivate_all);
ENGINE_BUILTIN(instance_deactivate_object);
// (left, top, width, height, inside, notme): touching the region is inside.
ENGINE_BUILTIN(instance_deactivate_region);
ENGINE_BUILTIN(instance_activate_all);
ENGINE_BUILTIN(instance_activate_object);
ENGINE_BUILTIN(instance_activate_region);
// From self's box (right and bottom inclusive) to the point.
ENGINE_BUILTIN(distance_to_point);
// Between the boxes of self and the target's nearest live instance;
// 1000000 when there is none.
ENGINE_BUILTIN(distance_to_object);
