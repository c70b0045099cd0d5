#include "engine/world/instance_list.h"

#include "engine/world/instance.h"

#include <algorithm>

const std::vector<CInstance*>& InstanceList_Order(InstanceList* list)
{
    if (!list->orderValid) {
        list->order.clear();
        list->order.reserve(size_t(std::max(list->count, 0)));
        for (CInstance* instance = list->head; instance; instance = instance->roomNext) list->order.push_back(instance);
        list->orderValid = true;
    }
    return list->order;
}

void InstanceList_Changed(InstanceList* list)
{
    ++list->changes;
    list->orderValid = false;
}

void InstanceList_RemoveSorted(InstanceList* list, std::span<CInstance* const> leaving)
{
    if (leaving.empty()) return;
    const bool keepOrder = list->orderValid;
    for (CInstance* instance : leaving) Room_RemoveActiveInstance(list, instance);
    if (!keepOrder) return;
    auto leaves = [&leaving](CInstance* i) { return std::binary_search(leaving.begin(), leaving.end(), i); };
    list->order.erase(std::remove_if(list->order.begin(), list->order.end(), leaves), list->order.end());
    list->orderValid = true;
}

void Room_AddActiveInstance(InstanceList* list, CInstance* instance)
{
    ++list->count;
    ++list->changes;
    // From the tail, skip every instance that sorts after this one; stopping
    // at the first that is not deeper keeps equal depths in arrival order.
    CInstance* before = list->tail;
    while (before && instance->depth < before->sortedDepth) before = before->roomPrev;

    instance->roomPrev = before;
    if (before) {
        instance->roomNext = before->roomNext;
        before->roomNext = instance;
    } else {
        instance->roomNext = list->head;
        list->head = instance;
    }
    if (instance->roomNext) {
        instance->roomNext->roomPrev = instance;
        list->orderValid = false;
    } else {
        list->tail = instance;
        if (list->orderValid) list->order.push_back(instance);
    }
    instance->sortedDepth = instance->depth;
}

bool Room_RemoveActiveInstance(InstanceList* list, CInstance* instance)
{
    if (!instance->roomPrev && list->head != instance) return false;
    if (instance->roomPrev) {
        instance->roomPrev->roomNext = instance->roomNext;
    } else {
        list->head = instance->roomNext;
    }
    if (instance->roomNext) {
        instance->roomNext->roomPrev = instance->roomPrev;
    } else {
        list->tail = instance->roomPrev;
    }
    instance->roomNext = nullptr;
    instance->roomPrev = nullptr;
    --list->count;
    ++list->changes;
    list->orderValid = false;
    return true;
}
