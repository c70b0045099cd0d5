#include "engine/core/array.h"

#include <algorithm>
#include <cstring>

#include "platform/system/assert.h"
#include "engine/core/engine_services.h"
#include "engine/core/error.h"
#include "engine/core/memory_manager.h"
#include "engine/object/gc.h"
#include "engine/object/gc_generation.h"
#include "engine/object/object_free.h"
#include "engine/object/object_table.h"
#include "engine/object/property_object.h"

ArrayIndexError g_ArrayIndexError = {false, 0, 0, 0, -1};
QXObjectBase* g_ArrayFallbackContainer = nullptr;

namespace {

int64_t g_currentOwner = 0;

constexpr const char* kImmutableMessage = "Unable to write to immutable array";

// A new array has just been stored in a holder: the holder's container is
// the top of the GC context stack, else the global object.
void BarrierForHolder(RefDynamicArrayOfRValue* array)
{
    QXObjectBase* container = GCContext_Top();
    GC_WriteBarrier(container ? container : g_ArrayFallbackContainer, array);
}

// v (released by the caller) holds array.
void HoldArray(RValue* v, RefDynamicArrayOfRValue* array)
{
    v->pArray = array;
    v->flags = 0;
    v->kind = VALUE_ARRAY;
}

// v is released and becomes a new array with the given owner.
RefDynamicArrayOfRValue* ReplaceWithNewArray(RValue* v, int64_t owner)
{
    RValue_Release(v);
    RefDynamicArrayOfRValue* array = Array_New();
    array->owner = owner;
    HoldArray(v, array);
    BarrierForHolder(array);
    return array;
}

// v's array is replaced by a copy for the current owner.
RefDynamicArrayOfRValue* ReplaceWithClone(RValue* v)
{
    RefDynamicArrayOfRValue* clone = Array_Clone(v->pArray, g_currentOwner);
    v->pArray = clone;
    BarrierForHolder(clone);
    return clone;
}

bool HoldsArray(const RValue* v)
{
    return v->Kind() == VALUE_ARRAY && v->pArray;
}

// Writing in place is allowed for the current owner and for a sole holder.
bool MustCopyBeforeWrite(const RefDynamicArrayOfRValue* array)
{
    return array->owner != g_currentOwner && array->refCount != 1;
}

bool IsObjectOfKind(const RValue* v, int32_t objectKind)
{
    return v->Kind() == VALUE_OBJECT && v->pObj && v->pObj->kind == objectKind;
}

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
    Array_FreeItems(items);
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

int32_t Array_GetLength(const RefDynamicArrayOfRValue* array)
{
    return array->length;
}

RValue* Array_GetElement(RefDynamicArrayOfRValue* array, int32_t i)
{
    return array->items + i;
}

RefDynamicArrayOfRValue* Array_New()
{
    auto* array = new RefDynamicArrayOfRValue();
    array->refCount = 1;
    return array;
}

RefDynamicArrayOfRValue* Array_Clone(RefDynamicArrayOfRValue* array, int64_t owner)
{
    if (!array) return nullptr;
    auto* clone = new RefDynamicArrayOfRValue();
    clone->refCount = 1;
    clone->owner = owner;
    const int32_t length = array->length;
    if (length > 0) {
        // The copies' barriers name the clone as their container.
        GCContext_Push(clone);
        auto* items = static_cast<RValue*>(
            MemoryManager::Alloc(size_t(length) * sizeof(RValue), __FILE__, __LINE__, false));
        for (int32_t i = 0; i < length; ++i) RValue::CopyConstruct(&items[i], &array->items[i]);
        clone->items = items;
        clone->length = length;
        GCContext_Pop(1);
    }
    Array_DecRef(array);
    return clone;
}

void Array_Grow(RefDynamicArrayOfRValue* array, int64_t length)
{
    if (length <= array->length) return;
    // A length the int32 field cannot hold (index INT32_MAX + 1) is as fatal
    // as any allocation the machine cannot make.
    if (length > INT32_MAX) MemoryManager::ReportFailure(size_t(length) * sizeof(RValue));
    const size_t oldBytes = size_t(array->length) * sizeof(RValue);
    const size_t newBytes = size_t(length) * sizeof(RValue);
    RValue* items = array->items;
    if (MemoryManager::Capacity(items) < newBytes) {
        // Half again as much as the block held, so that appends one element
        // at a time copy each element a bounded number of times.
        const size_t maxBytes = size_t(INT32_MAX) * sizeof(RValue);
        const size_t grown = std::min(std::max(newBytes, oldBytes + oldBytes / 2), maxBytes);
        items = static_cast<RValue*>(MemoryManager::ReAlloc(items, grown, __FILE__, __LINE__));
    }
    // The block's tail past the old length holds whatever an earlier, longer
    // use left there (a shrink keeps the block).
    std::memset(static_cast<void*>(reinterpret_cast<char*>(items) + oldBytes), 0, newBytes - oldBytes);
    array->items = items;
    array->length = int32_t(length);
}

void Array_FreeItems(RValue* items)
{
    MemoryManager::Free(items);
}

void Array_RecordIndexError(int32_t index, int32_t length)
{
    g_ArrayIndexError = {true, index, 0, length, -1};
}

void Array_ClearIndexError()
{
    g_ArrayIndexError.set = false;
}

RValue* Array_GetWritable(RValue* v, int32_t i)
{
    RefDynamicArrayOfRValue* array = v->pArray;
    if (!HoldsArray(v)) {
        array = ReplaceWithNewArray(v, g_currentOwner);
    } else if (MustCopyBeforeWrite(array)) {
        array = ReplaceWithClone(v);
    }
    if (array->arrayFlags & ARRAY_FLAG_IMMUTABLE) {
        Error_Raise("%s", kImmutableMessage);
        return nullptr;
    }
    if (i < 0) {
        Array_RecordIndexError(i, array->length);
        return nullptr;
    }
    if (i >= array->length) Array_Grow(array, int64_t(i) + 1);
    return &array->items[i];
}

void Array_SetValue(RValue* v, const RValue* newValue, QXObjectBase* self, int32_t i)
{
    const bool isArray = v->Kind() == VALUE_ARRAY;
    if ((!isArray && i == ARRAY_INDEX_NONE) || IsObjectOfKind(v, OBJECT_KIND_PROPERTY)) {
        Property_Set(v, newValue, self, i);
        return;
    }
    if (i == ARRAY_INDEX_NONE) {
        if (HoldsArray(newValue)) Array_StampOwner(newValue->pArray);
        v->AssignValue(*newValue);
        return;
    }
    if (!HoldsArray(v)) {
        ReplaceWithNewArray(v, 0);
    } else if (MustCopyBeforeWrite(v->pArray)) {
        ReplaceWithClone(v);
    }
    Array_StampOwner(v->pArray);
    Array_SetElement(v, newValue, self, i);
}

void Array_SetElement(RValue* v, const RValue* newValue, QXObjectBase* /*self*/, int32_t i)
{
    ENGINE_ASSERT(HoldsArray(v));
    if (!HoldsArray(v)) return;
    RefDynamicArrayOfRValue* array = v->pArray;
    if (array->arrayFlags & ARRAY_FLAG_IMMUTABLE) {
        Error_Raise("%s", kImmutableMessage);
        return;
    }
    if (i >= array->length) {
        // newValue may be an element of this array: follow it into the new block.
        const auto oldItems = reinterpret_cast<uintptr_t>(array->items);
        const auto oldEnd = oldItems + size_t(array->length) * sizeof(RValue);
        const auto source = reinterpret_cast<uintptr_t>(newValue);
        Array_Grow(array, int64_t(i) + 1);
        if (oldItems && source >= oldItems && source < oldEnd) {
            newValue = array->items + (source - oldItems) / sizeof(RValue);
        }
    }
    if (i < 0) {
        Array_RecordIndexError(i, array->length);
        return;
    }
    GCContext_Push(array);
    array->items[i].AssignValue(*newValue);
    GCContext_Pop(1);
}

bool Variable_GetArrayElement(RValue* result, RValue* v, QXObjectBase* self, int32_t i, bool write, bool create)
{
    const bool indexed = i != ARRAY_INDEX_NONE;
    if (v->Kind() != VALUE_ARRAY || (write && indexed && !v->pArray)) {
        if (write && indexed) {
            ReplaceWithNewArray(v, 0);
        } else {
            // Indexing a non-array is an error (an accessor object excepted);
            // the whole value is read either way.
            if (indexed && !IsObjectOfKind(v, OBJECT_KIND_ACCESSOR)) {
                Error_Raise("trying to index a variable which is not an array");
            }
            Property_Get(result, v, self, i);
            return true;
        }
    }
    RefDynamicArrayOfRValue* array = v->pArray;
    if (!indexed) {
        if (array) Array_StampOwner(array);
        result->AssignValue(*v);
        return true;
    }
    if (array && i >= 0) {
        Array_StampOwner(array);
        if (write && create) {
            // Copy before growing: other holders keep their length.
            if (array->owner != g_currentOwner) array = ReplaceWithClone(v);
            if (i >= array->length) Array_Grow(array, int64_t(i) + 1);
        }
        if (i < array->length) {
            RValue* element = &array->items[i];
            if (!write) {
                Property_Get(result, element, self, i);
                return true;
            }
            if (!HoldsArray(element)) {
                RValue_Release(element);
                RefDynamicArrayOfRValue* inner = Array_New();
                HoldArray(element, inner);
                GC_WriteBarrier(array, inner);
            }
            RValue_Release(result);
            result->ptr = element;
            result->flags = 0;
            result->kind = VALUE_PTR;
            return true;
        }
    }
    Array_RecordIndexError(i, array ? array->length : 0);
    *result = 0;
    return false;
}

RValue* RValue::operator[](int32_t index) const
{
    if (!HoldsArray(this)) {
        Error_Raise("trying to index variable that is not an array");
        return nullptr;
    }
    Array_StampOwner(pArray);
    if (index >= 0 && index < pArray->length) return &pArray->items[index];
    Error_Raise("index out of bounds request %d maximum size is %d", index, pArray->length);
    return nullptr;
}

RValue* Arg_GetArrayElement(const RValue* v, int32_t i)
{
    if (v->Kind() == VALUE_UNSET) {
        Error_Raise("ARRAY argument is unset");
        return nullptr;
    }
    if (!HoldsArray(v) || i < 0 || i >= v->pArray->length) return nullptr;
    return &v->pArray->items[i];
}
