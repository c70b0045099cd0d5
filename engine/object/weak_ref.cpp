#include "engine/object/weak_ref.h"

#include "engine/object/gc_generation.h"
#include "engine/object/object_table.h"

CWeakRef::CWeakRef() : QXObjectBase(0, VALUE_UNSET), target(nullptr)
{
    kind = OBJECT_KIND_WEAKREF;
    tableSlot = GC_RegisterObject(this);
    GC_StampGeneration(this);
}

void CWeakRef::Free(bool deferred)
{
    QXObjectBase::Free(deferred);
    delete this;
}

void CWeakRef::FreeDeferred(bool deferred, GC_DeferredList* list)
{
    QXObjectBase::FreeDeferred(deferred, list);
    delete this;
}
