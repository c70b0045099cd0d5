#include "engine/world/instance_commands.h"

#include "engine/core/console.h"
#include "engine/core/error.h"
#include "engine/object/gc.h"
#include "engine/world/instance.h"
#include "engine/world/event_dispatch.h"
#include "engine/world/instance_run_lists.h"
#include "engine/world/layer.h"
#include "engine/world/object_def.h"
#include "engine/world/room.h"


namespace {

constexpr const char* kNotAnInstance = "not an instance";

CInstance* AsInstance(QXObjectBase* object)
{
    return object && object->kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(object) : nullptr;
}

// Counted once, however many destroys reach the instance.
void MarkDestroyed(CInstance* instance)
{
    if (instance->instanceFlags & INSTFLAG_DESTROYED) return;
    instance->instanceFlags |= INSTFLAG_DESTROYED;
    ++g_InstanceRunLists.markedForDeletion;
}

bool ObjectExistsOrRaise(int32_t objectIndex)
{
    if (Object_Exists(objectIndex)) return true;
    Error_Raise("Creating instance for non-existing object: %d", objectIndex);
    return false;
}

// Sequence ownership, then Pre-Create and Create; the instance counts as
// created afterwards, even when its Create destroyed it.
CInstance* FinishCreate(CInstance* instance, QXObjectBase* sequenceInstance)
{
    if (!instance) return nullptr;
    if (sequenceInstance) {
        instance->instanceFlags |= INSTFLAG_SEQUENCE;
        instance->sequenceInstance = sequenceInstance;
        GC_WriteBarrier(instance, sequenceInstance);
    }
    PerformEvent(instance, instance, EVENT_PRE_CREATE, 0);
    PerformEvent(instance, instance, EVENT_CREATE, 0);
    instance->instanceFlags |= INSTFLAG_CREATED;
    return instance;
}

CInstance* CreateOnLayer(CLayer* layer, int32_t objectIndex, float x, float y, QXObjectBase* sequenceInstance)
{
    return FinishCreate(Layer_CreateInstance(g_RunRoom, x, y, layer, objectIndex), sequenceInstance);
}

} // namespace

CInstance* Command_InstanceCreateDepth(int32_t objectIndex, float x, float y, int32_t depth,
                                       QXObjectBase* sequenceInstance)
{
    if (!g_RunRoom) return nullptr;
    if (!ObjectExistsOrRaise(objectIndex)) return nullptr;
    return FinishCreate(g_RunRoom->CreateInstanceAtDepth(x, y, depth, objectIndex), sequenceInstance);
}

CInstance* Command_InstanceCreateLayer(int32_t objectIndex, float x, float y, int32_t layerId,
                                       QXObjectBase* sequenceInstance)
{
    if (!ObjectExistsOrRaise(objectIndex)) return nullptr;
    CLayer* layer = g_RunRoom ? Layer_FindByID(g_RunRoom, layerId) : nullptr;
    if (!layer) {
        g_ErrorConsole.Output("Specified layer does not exist\n");
        return nullptr;
    }
    return CreateOnLayer(layer, objectIndex, x, y, sequenceInstance);
}

CInstance* Command_InstanceCreateLayerByName(int32_t objectIndex, float x, float y, const char* layerName,
                                             QXObjectBase* sequenceInstance)
{
    if (!ObjectExistsOrRaise(objectIndex)) return nullptr;
    const char* name = layerName ? layerName : "";
    CLayer* layer = g_RunRoom ? Layer_FindByName(g_RunRoom, name) : nullptr;
    if (!layer) {
        Error_Raise("instance_create_layer :: specified layer \"%s\" does not exist", name);
        return nullptr;
    }
    return CreateOnLayer(layer, objectIndex, x, y, sequenceInstance);
}

void Command_InstanceChange(QXObjectBase* target, int32_t objectIndex, bool runEvents)
{
    if (!Object_Exists(objectIndex)) {
        Error_Raise("Asking to change into non-existing object: %d", objectIndex);
        return;
    }
    CInstance* instance = AsInstance(target);
    if (!instance) {
        Error_Raise("%s", kNotAnInstance);
        return;
    }
    if (instance->objectIndex == objectIndex) return;
    if (runEvents && !(instance->instanceFlags & INSTFLAG_DESTROYING)) {
        PerformEvent(instance, instance, EVENT_DESTROY, 0);
        PerformEvent(instance, instance, EVENT_CLEAN_UP, 0);
    }
    instance->SetObjectIndex(objectIndex);
    if (runEvents) {
        PerformEvent(instance, instance, EVENT_PRE_CREATE, 0);
        PerformEvent(instance, instance, EVENT_CREATE, 0);
    }
}

void Command_InstanceDestroy(QXObjectBase* target)
{
    CInstance* instance = AsInstance(target);
    if (!instance) {
        Error_Raise("%s", kNotAnInstance);
        return;
    }
    if (instance->instanceFlags & INSTFLAG_DESTROYING) return;
    instance->instanceFlags |= INSTFLAG_DESTROYING;
    PerformEvent(instance, instance, EVENT_DESTROY, 0);
    PerformEvent(instance, instance, EVENT_CLEAN_UP, 0);
    MarkDestroyed(instance);
    if (instance->instanceFlags & INSTFLAG_DEACTIVATED) {
        g_InstanceRunLists.instanceListsChanged = true;
    } else {
        g_InstanceRunLists.activeListsChanged = true;
    }
}

void Command_InstanceDestroyNoEvent(CInstance* instance)
{
    if (!instance || (instance->instanceFlags & INSTFLAG_DESTROYED)) return;
    PerformEvent(instance, instance, EVENT_CLEAN_UP, 0);
    MarkDestroyed(instance);
}
