// Instance commands: the cores of instance_create (at a depth or on a layer),
// instance_change and instance_destroy. A create enters the running room
// and runs Pre-Create and Create at once; its creation stamp keeps it out of
// any phase already running. Change and destroy never unlink: a changed
// instance moves between object lists after the phase, a destroyed one is
// marked (Destroy and Clean Up run at the first destroy only) and freed by
// the room's deletion pass. Errors go through Error_Raise; silenced, the
// command has no effect. The room owns instances. Main thread only.
#pragma once

#include <cstdint>

class CInstance;
class QXObjectBase;

// A create goes through the running room (CRoom::CreateInstanceAtDepth, its
// next instance id) and, on a layer, through Layer_CreateInstance; layers
// are looked up by id or by name ignoring case.

// Null without a room or when the object does not exist ("Creating instance
// for non-existing object: %d").
CInstance* Command_InstanceCreateDepth(int32_t objectIndex, float x, float y, int32_t depth,
                                       QXObjectBase* sequenceInstance);
// A missing layer id prints "Specified layer does not exist" and gives null.
CInstance* Command_InstanceCreateLayer(int32_t objectIndex, float x, float y, int32_t layerId,
                                       QXObjectBase* sequenceInstance);
// A missing layer name raises "instance_create_layer :: specified layer
// \"%s\" does not exist".
CInstance* Command_InstanceCreateLayerByName(int32_t objectIndex, float x, float y, const char* layerName,
                                             QXObjectBase* sequenceInstance);
// Into the same object: nothing. With events: Destroy and Clean Up (unless
// the destroy has begun), the change, then Pre-Create and Create.
void Command_InstanceChange(QXObjectBase* target, int32_t objectIndex, bool runEvents);
// Destroy with events, once per instance.
void Command_InstanceDestroy(QXObjectBase* target);
// instance_destroy without the Destroy event: Clean Up, then marked.
void Command_InstanceDestroyNoEvent(CInstance* instance);
