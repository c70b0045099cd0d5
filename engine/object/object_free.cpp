#include "engine/object/object_free.h"

#include "platform/system/assert.h"
#include "engine/core/compiled_code.h"
#include "engine/core/memory_manager.h"
#include "engine/core/variable_names.h"
#include "engine/object/object_base.h"
#include "engine/object/object_table.h"
#include "engine/object/property_cell.h"

namespace {

// Free pools are filled and emptied on the main thread; deferred pools are
// filled by the collector thread and taken over by the main thread once the
// thread reports its batch done. Trivially destructible, so pooled objects
// stay reachable until the process ends.
struct ObjectPools {
    QXObjectBase* freeHead[OBJECT_KIND_COUNT];
    QXObjectBase* deferredHead[OBJECT_KIND_COUNT];
    QXObjectBase* deferredTail[OBJECT_KIND_COUNT];
};

ObjectPools& Pools()
{
    static ObjectPools pools{};
    return pools;
}

void CallThroughMethodCall(QXObjectBase* self, const RValue& method)
{
    RValue result;
    Method_Call(self, self, &result, 0, method, nullptr);
}

struct DisposeSettings {
    bool honoured = false;
    GCDisposeCall call = CallThroughMethodCall;
};

DisposeSettings& Dispose()
{
    static DisposeSettings settings;
    return settings;
}

template <typename T>
void GrowArray(T** items, int32_t* capacity, int32_t count)
{
    if (count < *capacity) return;
    const int32_t grown = *capacity ? *capacity * 2 : 1;
    *items = static_cast<T*>(MemoryManager::ReAlloc(*items, size_t(grown) * sizeof(T), "MemoryManager", 73));
    *capacity = grown;
}

// Callable: an object value holding a method value.
bool IsCallable(const RValue& value)
{
    return value.Kind() == VALUE_OBJECT && value.pObj && value.pObj->kind == OBJECT_KIND_METHOD;
}

// The property along the prototype chain without running accessors; unset
// when no object of the chain has it.
void ReadChainProperty(RValue* result, QXObjectBase* object, int32_t id)
{
    for (QXObjectBase* o = object; o; o = o->prototype) {
        if (!o->propertyMap) continue;
        RValue** cell = o->propertyMap->Find(id);
        if (cell && (*cell)->Kind() != VALUE_UNSET) {
            RValue::CopyConstruct(result, *cell);
            return;
        }
    }
}

} // namespace

GC_DeferredList::~GC_DeferredList()
{
    MemoryManager::Free(values);
    MemoryManager::Free(valueFlags);
    MemoryManager::Free(arrays);
    MemoryManager::Free(blocks);
}

void GC_DeferredList::PushCell(RValue* cell, uint8_t flag)
{
    if (valueCount == valueCapacity) {
        const int32_t capacity = valueCapacity ? valueCapacity * 2 : 1;
        values = static_cast<RValue**>(
            MemoryManager::ReAlloc(values, size_t(capacity) * sizeof(RValue*), "MemoryManager", 73));
        valueFlags = static_cast<uint8_t*>(MemoryManager::ReAlloc(valueFlags, size_t(capacity), "MemoryManager", 73));
        valueCapacity = capacity;
    }
    values[valueCount] = cell;
    valueFlags[valueCount] = flag;
    ++valueCount;
}

void GC_DeferredList::PushRecycledCell(RValue* cell)
{
    PropertyCell_ClearAndLink(cell, cellHead);
    if (!cellHead) cellTail = cell;
    cellHead = cell;
}

void GC_DeferredList::PushArray(RefDynamicArrayOfRValue* array)
{
    GrowArray(&arrays, &arrayCapacity, arrayCount);
    arrays[arrayCount++] = array;
}

void GC_DeferredList::PushBlock(void* block)
{
    GrowArray(&blocks, &blockCapacity, blockCount);
    blocks[blockCount++] = block;
}

bool GC_IsPooledKind(int32_t kind)
{
    return kind == OBJECT_KIND_PLAIN || kind == OBJECT_KIND_ACCESSOR || kind == OBJECT_KIND_METHOD ||
           kind == OBJECT_KIND_PROPERTY;
}

void GC_SetDisposeOption(bool honoured)
{
    Dispose().honoured = honoured;
}

bool GC_IsDisposeHonoured()
{
    return Dispose().honoured;
}

void GC_CallDispose(QXObjectBase* self, const RValue& method)
{
    if (Dispose().call) Dispose().call(self, method);
}

GCDisposeCall GC_SetDisposeCall(GCDisposeCall call)
{
    GCDisposeCall previous = Dispose().call;
    Dispose().call = call;
    return previous;
}

void GC_FindDispose(RValue* result, QXObjectBase* object)
{
    RValue_SetUnset(result);
    if (!Dispose().honoured || object->kind != OBJECT_KIND_PLAIN || object->slots ||
        (object->flags & OBJFLAG_DISPOSED)) {
        return;
    }
    const int32_t id = Variable_FindName("dispose");
    if (id < 0) return;
    ReadChainProperty(result, object, id);
    if (!IsCallable(*result)) {
        RValue_Release(result);
        RValue_SetUnset(result);
    }
}

void GC_DisposeObject(QXObjectBase* object, bool deferred)
{
    if (!object) return;
    if (object->kind == OBJECT_KIND_METHOD) {
        GC_ReleaseSlot(object->tableSlot);
        object->tableSlot = -1;
        object->PreFree();
        delete object;
        return;
    }
    if (object->tableSlot != -1) {
        GC_ReleaseSlot(object->tableSlot);
        object->tableSlot = -1;
        object->gcGeneration = 0;
    }

    // The same test as the collector thread's path, so a method that has
    // already run is not run twice.
    RValue method;
    GC_FindDispose(&method, object);
    if (method.Kind() != VALUE_UNSET) GC_CallDispose(object, method);
    RValue_Release(&method);

    const int32_t kind = object->kind;
    object->className = nullptr;
    object->prototype = nullptr;
    object->flags = OBJFLAG_EXTENSIBLE;
    // Classes that are not pooled delete themselves here.
    object->Free(deferred);
    if (GC_IsPooledKind(kind)) {
        ObjectPools& pools = Pools();
        object->nextLink = pools.freeHead[kind];
        object->outerLink = nullptr;
        pools.freeHead[kind] = object;
    }
}

void GC_DisposeObjectDeferred(QXObjectBase* object, bool deferred, GC_DeferredList* list)
{
    // Instance destruction touches the room's lists: main thread only.
    ENGINE_ASSERT(object->kind != OBJECT_KIND_INSTANCE);
    const int32_t kind = object->kind;
    const bool pooled = GC_IsPooledKind(kind);
    object->FreeDeferred(deferred, list);
    if (!pooled) return;
    ObjectPools& pools = Pools();
    object->nextLink = pools.deferredHead[kind];
    object->outerLink = nullptr;
    if (!pools.deferredHead[kind]) pools.deferredTail[kind] = object;
    pools.deferredHead[kind] = object;
}

void GC_CallPreFree(QXObjectBase* object)
{
    object->PreFree();
}

QXObjectBase* GC_TakePooled(int32_t kind)
{
    ObjectPools& pools = Pools();
    QXObjectBase* object = pools.freeHead[kind];
    if (object) pools.freeHead[kind] = object->nextLink;
    return object;
}

void GC_SpliceDeferredPools()
{
    ObjectPools& pools = Pools();
    for (int32_t kind = 0; kind < OBJECT_KIND_COUNT; ++kind) {
        if (!pools.deferredHead[kind]) continue;
        pools.deferredTail[kind]->nextLink = pools.freeHead[kind];
        pools.freeHead[kind] = pools.deferredHead[kind];
        pools.deferredHead[kind] = nullptr;
        pools.deferredTail[kind] = nullptr;
    }
}

void QXObjectBase_FreePools()
{
    GC_SpliceDeferredPools();
    ObjectPools& pools = Pools();
    for (QXObjectBase*& head : pools.freeHead) {
        while (head) {
            QXObjectBase* object = head;
            head = object->nextLink;
            delete object;
        }
    }
}
