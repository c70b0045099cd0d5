#include "engine/core/array.h"

#include "engine/core/memory_manager.h"
#include "engine/object/gc.h"
#include "engine/object/gc_generation.h"
#include "engine/object/object_free.h"
#include "engine/object/object_table.h"

namespace {

int64_t g_currentOwner = 0;

} // namespace

RefDynamicArrayOfRValue::RefDynamicArrayOfRValue()
    : QXObjectBase(0, VALUE_UNSET), refCount(0), arrayFlags(0), items(nullptr), owner(0), arrayVisitMark(0), length(0)
{
    kind = OBJECT_KIND_ARRAY;
    tableSlot = GC_RegisterObject(this);
    GC_StampGeneration(this);
}

RefDynamicArrayOfRValue::~RefDynamicArrayOfRValue()
{
    for (int32_t i = 0; i < length; ++i) RValue_Release(&items[i]);
    MemoryManager::Free(items);
    items = nullptr;
    length = 0;
}

bool RefDynamicArrayOfRValue::Mark(uint32_t* bitmap, int32_t bitCount)
{
    if (!QXObjectBase::Mark(bitmap, bitCount)) return false;
    for (int32_t i = 0; i < length; ++i) GC_RememberValue(items[i]);
    return true;
}

void RefDynamicArrayOfRValue::Free(bool deferred)
{
    PreFree();
    Clear(deferred, nullptr);
    delete this;
}

void RefDynamicArrayOfRValue::FreeDeferred(bool deferred, GC_DeferredList* list)
{
    Clear(deferred, list);
    for (int32_t i = 0; i < length; ++i) {
        RValue* element = &items[i];
        const uint32_t k = element->Kind();
        if (list && (k == VALUE_STRING || k == VALUE_ARRAY)) {
            list->PushCell(element, 0);
        } else {
            RValue_Release(element);
        }
    }
    length = 0;
    if (list) {
        list->PushArray(this);
    } else {
        delete this;
    }
}

void Array_IncRef(RefDynamicArrayOfRValue* array)
{
    ++array->refCount;
}

void Array_DecRef(RefDynamicArrayOfRValue* array)
{
    --array->refCount;
}

void Array_StampOwner(RefDynamicArrayOfRValue* array)
{
    if (array->owner == 0) array->owner = g_currentOwner;
}

void Array_SetCurrentOwner(int64_t stamp)
{
    g_currentOwner = stamp;
}

int64_t Array_GetCurrentOwner()
{
    return g_currentOwner;
}
