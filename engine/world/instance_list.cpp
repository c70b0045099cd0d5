#include "engine/world/instance_list.h"

#include "engine/world/instance.h"

void Room_AddActiveInstance(InstanceList* list, CInstance* instance)
{
    ++list->count;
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
    } else {
        list->tail = instance;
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
    return true;
}
