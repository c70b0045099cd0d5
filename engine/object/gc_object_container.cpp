#include "engine/object/gc_object_container.h"

#include "engine/core/engine_hooks.h"
#include "engine/object/gc.h"
#include "engine/object/object_table.h"

namespace {

GCObjectContainer*& RootContainer()
{
    static GCObjectContainer* container = nullptr;
    return container;
}

} // namespace

GCObjectContainer::GCObjectContainer(int32_t slotCount)
    : QXObjectBase(slotCount, VALUE_UNSET), members(new GCObjectSet(8))
{
    tableSlot = GC_RegisterObject(this);
    GC_StampGeneration(this);
    kind = OBJECT_KIND_CONTAINER;
}

GCObjectContainer::~GCObjectContainer()
{
    delete members;
    members = nullptr;
}

bool GCObjectContainer::Mark(uint32_t* bitmap, int32_t bitCount)
{
    if (!QXObjectBase::Mark(bitmap, bitCount)) return false;
    int index = 0;
    while (GCObjectSet::Entry* entry = members->NextEntry(index, nullptr)) GC_Remember(entry->value, false);
    return true;
}

void GCObjectContainer::Free(bool deferred)
{
    PreFree();
    Clear(deferred, nullptr);
    delete this;
}

void GCObjectContainer::FreeDeferred(bool deferred, GC_DeferredList* list)
{
    Clear(deferred, list);
    delete this;
}

GCObjectContainer* GC_GetRootContainer()
{
    return RootContainer();
}

void GC_SetRootContainer(GCObjectContainer* container)
{
    RootContainer() = container;
}

void GC_AddRoot(QXObjectBase* object)
{
    GCObjectContainer* container = RootContainer();
    if (!container || !object) return;
    container->members->Insert(object, object);
    GC_WriteBarrier(container, object);
}

void GC_RemoveRoot(QXObjectBase* object)
{
    // An instance leaving the roots loses its physics body first.
    if (object && object->kind == OBJECT_KIND_INSTANCE) g_EngineHooks.kernel.instanceLeavesRoots(object);
    GCObjectContainer* container = RootContainer();
    if (!container) return;
    const int index = container->members->FindIndex(object);
    if (index != -1) container->members->RemoveAt(index);
    container->members->ShrinkToFit();
}
