// Instances as roots of the collector: an instance lives until it leaves the
// id map, whether or not a value names it, and the running room's active
// list keeps its members alive too. The composition root registers
// Instance_QueueRoots with the collector (GC_AddExtraRoots) and points the
// kernel's instanceLeavesRoots hook at Instance_LeaveRoots. Main thread
// only.
#pragma once

class QXObjectBase;
struct GC_ObjectList;

// Adds every instance of the id map, then the running room's active
// instances, to the collector's roots of this step.
void Instance_QueueRoots(GC_ObjectList* list);
// An instance taken out of the root container loses its physics body first.
void Instance_LeaveRoots(QXObjectBase* instance);
