// The room's depth-ordered list of active instances: a doubly linked list
// through each instance's roomNext and roomPrev, ascending by depth. Every
// listed instance remembers the depth it was inserted with (sortedDepth), and
// instances of equal depth keep their order of arrival, so the order never
// depends on how ties are broken. Beside the links the list keeps its order
// as an array, so that walks need not chase the links from instance to
// instance; the array is extended by appends at the tail and otherwise built
// again when next asked for. The list links instances it does not own; the
// room owns the list. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

class CInstance;

struct InstanceList {
    CInstance* head = nullptr;
    CInstance* tail = nullptr;
    int32_t count = 0;
    uint64_t changes = 0;          // raised by every link change
    std::vector<CInstance*> order; // the instances in list order while orderValid
    bool orderValid = false;
};

// The list's instances in order (built again after a change it could not follow).
const std::vector<CInstance*>& InstanceList_Order(InstanceList* list);
// Notes a link change made outside the routines below.
void InstanceList_Changed(InstanceList* list);
// Takes the instances of leaving (sorted by address, all in the list) out of
// the list and of its order array in one pass.
void InstanceList_RemoveSorted(InstanceList* list, std::span<CInstance* const> leaving);

// Calls visit(instance) for each instance in list order, as a walk that
// takes each instance's successor before visiting it would: an instance
// that a visit links in after the current one is visited too. Until a visit
// changes the list the instances come from the order array.
template <class Visit>
void InstanceList_Walk(InstanceList* list, Visit visit);

// Inserts after the last instance whose sortedDepth is not above the
// instance's depth (at the head when none), then records that depth.
void Room_AddActiveInstance(InstanceList* list, CInstance* instance);
// Unlinks the instance and clears its links; false, and no change, when the
// instance is not in the list.
bool Room_RemoveActiveInstance(InstanceList* list, CInstance* instance);

#include "engine/world/instance.h"

template <class Visit>
void InstanceList_Walk(InstanceList* list, Visit visit)
{
    const uint64_t changes = list->changes;
    const std::vector<CInstance*>& order = InstanceList_Order(list);
    for (size_t i = 0; i < order.size(); ++i) {
        CInstance* instance = order[i];
        CInstance* next = instance->roomNext;
        visit(instance);
        if (list->changes == changes) continue;
        // The list changed under the visit: go on along the links.
        for (instance = next; instance; instance = next) {
            next = instance->roomNext;
            visit(instance);
        }
        return;
    }
}
