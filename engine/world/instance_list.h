// The room's depth-ordered list of active instances: a doubly linked list
// through each instance's roomNext and roomPrev, ascending by depth. Every
// listed instance remembers the depth it was inserted with (sortedDepth), and
// instances of equal depth keep their order of arrival, so the order never
// depends on how ties are broken. The list links instances it does not own;
// the room owns the list. Main thread only.
#pragma once

#include <cstdint>

class CInstance;

struct InstanceList {
    CInstance* head = nullptr;
    CInstance* tail = nullptr;
    int32_t count = 0;
};

// Inserts after the last instance whose sortedDepth is not above the
// instance's depth (at the head when none), then records that depth.
void Room_AddActiveInstance(InstanceList* list, CInstance* instance);
// Unlinks the instance and clears its links; false, and no change, when the
// instance is not in the list.
bool Room_RemoveActiveInstance(InstanceList* list, CInstance* instance);
