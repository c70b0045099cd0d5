#include "engine/ds/ds_proxy.h"

#include "engine/ds/ds_value.h"
#include "engine/object/gc.h"
#include "engine/object/gc_generation.h"
#include "engine/object/gc_object_container.h"
#include "engine/object/object_table.h"

DS_GCProxy::DS_GCProxy(int32_t kind, const void* container, VisitValues visit, DS_GCProxy** ownerField)
    : QXObjectBase(0, VALUE_UNSET), structureKind(kind), structure(container), visitValues(visit), owner(ownerField)
{
    tableSlot = GC_RegisterObject(this);
    GC_StampGeneration(this);
    this->kind = OBJECT_KIND_CONTAINER;
    GC_AddRoot(this);
}

DS_GCProxy::~DS_GCProxy()
{
    // Only a shutdown that frees every object reaches here attached; the
    // container must not keep a dangling proxy then.
    if (IsAttached() && owner && *owner == this) *owner = nullptr;
}

bool DS_GCProxy::Mark(uint32_t* bitmap, int32_t bitCount)
{
    if (!QXObjectBase::Mark(bitmap, bitCount)) return false;
    if (IsAttached() && visitValues) visitValues(structure, GC_RememberValue);
    return true;
}

void DS_GCProxy::Free(bool deferred)
{
    PreFree();
    Clear(deferred, nullptr);
    delete this;
}

void DS_GCProxy::FreeDeferred(bool deferred, GC_DeferredList* list)
{
    Clear(deferred, list);
    delete this;
}

DS_GCProxy* DS_EnsureProxy(DS_GCProxy** proxy, int32_t structureKind, const void* structure,
                           DS_GCProxy::VisitValues visitValues)
{
    if (!*proxy) *proxy = new DS_GCProxy(structureKind, structure, visitValues, proxy);
    return *proxy;
}

void DS_DetachProxy(DS_GCProxy** proxy)
{
    DS_GCProxy* p = *proxy;
    if (!p) return;
    p->structureKind = -1;
    p->structure = nullptr;
    p->owner = nullptr;
    GC_RemoveRoot(p);
    *proxy = nullptr;
}

DS_ProxyScope::DS_ProxyScope(DS_GCProxy* proxy)
{
    GCContext_Push(proxy);
}

DS_ProxyScope::~DS_ProxyScope()
{
    GCContext_Pop(1);
}

void DS_StoreWithProxy(DS_GCProxy** proxy, int32_t structureKind, const void* structure,
                       DS_GCProxy::VisitValues visitValues, RValue* slot, const RValue& value)
{
    if (DS_KindNeedsProxy(value.kind)) DS_EnsureProxy(proxy, structureKind, structure, visitValues);
    DS_ProxyScope scope(*proxy);
    DS_StoreValue(slot, value);
}
