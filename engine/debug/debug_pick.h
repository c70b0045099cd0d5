// The debugger's instance pick: when the debugger switches its pick mode on,
// the instance under the mouse is the first of the room's active instances,
// in list order, that is neither marked for removal nor deactivated and
// whose precise mask holds the point. Reads the room and the input latch;
// keeps only the last pick mode seen. Main thread only.
#pragma once

#include <cstdint>

struct InstanceList;

// The id of the first eligible instance of list holding the room point
// (x, y); -1 when none.
int32_t Debug_PickInstanceAt(const InstanceList& list, float x, float y);
// With pickMode just switched on (off at the last call): device 0's window
// position through the room's views, picked in the running room; -1 when
// nothing is picked, the mode is off or it did not change.
int32_t Debug_PickInstance(bool pickMode);
