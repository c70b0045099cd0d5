// The collector-facing virtual operations of QXObjectBase: marking and the
// two freeing forms.
#include "engine/object/gc.h"
#include "engine/core/memory_manager.h"
#include "engine/object/object_base.h"
#include "engine/object/weak_ref.h"

namespace {

void SetBit(uint32_t* bitmap, int32_t bitCount, int32_t slot)
{
    if (slot >= 0 && slot < bitCount) bitmap[slot >> 5] |= 1u << (slot & 31);
}

void MarkSelfOfValue(const RValue& value, uint32_t* bitmap, int32_t bitCount)
{
    const uint32_t k = value.Kind();
    if ((k == VALUE_OBJECT || k == VALUE_ACCESSOR) && value.pObj) value.pObj->MarkSelf(bitmap, bitCount);
}

} // namespace

bool QXObjectBase::Mark(uint32_t* bitmap, int32_t bitCount)
{
    GCState& gc = GC_GetState();
    if (!gc.young && gcGeneration > gc.currentDepth) return false;
    gc.young = false;
    if (gcMark >= gc.collectionNumber) return false;

    gcMark = gc.collectionNumber;
    ++gc.markedCount;
    // Marked again, so its "dispose" may run again when it next dies.
    flags &= ~OBJFLAG_DISPOSED;
    SetBit(bitmap, bitCount, tableSlot);

    GC_Remember(prototype, false);
    if (propertyMap) {
        int index = 0;
        while (PropertyMap::Entry* entry = propertyMap->NextEntry(index, nullptr)) GC_RememberValue(*entry->value);
    }
    if (slots) {
        for (uint32_t i = 0; i < slotCount; ++i) GC_RememberValue(slots[i]);
    }
    for (uint32_t i = 0; i < weakRefCount; ++i) GC_Remember(weakRefs[i], false);
    return true;
}

bool QXObjectBase::MarkSelf(uint32_t* bitmap, int32_t bitCount)
{
    const uint32_t number = GC_GetState().collectionNumber;
    if (gcMark >= number) return false;
    gcMark = number;
    SetBit(bitmap, bitCount, tableSlot);
    return true;
}

// Objects reached through array values are not visited.
bool QXObjectBase::MarkChildren(uint32_t* bitmap, int32_t bitCount)
{
    if (prototype) prototype->MarkSelf(bitmap, bitCount);
    if (propertyMap) {
        int index = 0;
        while (PropertyMap::Entry* entry = propertyMap->NextEntry(index, nullptr)) {
            MarkSelfOfValue(*entry->value, bitmap, bitCount);
        }
    }
    if (slots) {
        for (uint32_t i = 0; i < slotCount; ++i) MarkSelfOfValue(slots[i], bitmap, bitCount);
    }
    return true;
}

void QXObjectBase::PreFree()
{
    for (uint32_t i = 0; i < weakRefCount; ++i) weakRefs[i]->target = nullptr;
    MemoryManager::Free(weakRefs);
    weakRefs = nullptr;
    weakRefCount = 0;
}

void QXObjectBase::Free(bool deferred)
{
    PreFree();
    Clear(deferred, nullptr);
}

void QXObjectBase::FreeDeferred(bool deferred, GC_DeferredList* list)
{
    Clear(deferred, list);
}
