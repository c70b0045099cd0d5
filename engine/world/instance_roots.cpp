#include "engine/world/instance_roots.h"

#include "engine/object/gc_generation.h"
#include "engine/world/instance.h"
#include "engine/world/room.h"

void Instance_QueueRoots(GC_ObjectList* list)
{
    CHash<CInstance>& ids = Instance_GetIdMap();
    for (int32_t b = 0; b <= ids.mask; ++b) {
        for (CHash<CInstance>::Node* node = ids.buckets[b].head; node; node = node->next) {
            GC_ListPush(list, node->value, true);
        }
    }
    if (g_RunRoom) {
        for (CInstance* instance : InstanceList_Order(&g_RunRoom->activeInstances)) GC_ListPush(list, instance, true);
    }
}

void Instance_LeaveRoots(QXObjectBase* object)
{
    static_cast<CInstance*>(object)->DestroyPhysicsObject();
}
