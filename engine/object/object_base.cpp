#include "engine/object/object_base.h"

#include "platform/system/assert.h"
#include "engine/core/memory_manager.h"
#include "engine/core/variable_names.h"
#include "engine/object/gc.h"
#include "engine/object/gc_generation.h"
#include "engine/object/object_free.h"
#include "engine/object/object_table.h"
#include "engine/object/property_cell.h"
#include "engine/object/regexp_object.h"
#include "engine/object/weak_ref.h"

namespace {

void FreeRegex(QXObjectBase* object)
{
    if (!object->regexCode && !object->regexExtra) return;
    if (object->regexCode) JS_RegExpFree(object->regexCode);
    if (object->regexExtra) JS_RegExpFree(object->regexExtra);
    object->regexCode = nullptr;
    object->regexExtra = nullptr;
}

// Moves a freshly made value into target after releasing target's old
// content; fresh is left undefined. Making the value first keeps a source
// that lives inside the old content valid while it is read.
void StoreFresh(RValue* target, RValue* fresh, int32_t attribute)
{
    RValue_Release(target);
    target->v64 = fresh->v64;
    target->kind = fresh->kind;
    target->flags = uint32_t(attribute);
    fresh->v64 = 0;
    fresh->flags = 0;
    fresh->kind = VALUE_UNDEFINED;
}

// Releases every cell of a map onto the recycled list and deletes the map.
void DestroyMap(PropertyMap* map)
{
    int index = 0;
    while (PropertyMap::Entry* entry = map->NextEntry(index, nullptr)) {
        RValue_Release(entry->value);
        PropertyCell_Recycle(entry->value);
    }
    delete map;
}

} // namespace

QXObjectBase::QXObjectBase(int32_t slotCount, int32_t initialKind)
    : slots(nullptr),
      nextLink(nullptr),
      outerLink(nullptr),
      prototype(nullptr),
      regexCode(nullptr),
      regexExtra(nullptr),
      className(nullptr),
      getOwnPropertyHook(nullptr),
      deletePropertyHook(nullptr),
      defineOwnPropertyHook(nullptr),
      propertyMap(nullptr),
      weakRefs(nullptr),
      weakRefCount(0),
      slotCount(uint32_t(slotCount)),
      flags(OBJFLAG_EXTENSIBLE),
      slotCapacity(uint32_t(slotCount)),
      visitMark(0),
      gcMark(0),
      gcGeneration(0),
      gcCreationCycle(int32_t(GC_GetState().collectionNumber)),
      tableSlot(-1),
      kind(OBJECT_KIND_PLAIN),
      initialKind(initialKind)
{
}

QXObjectBase::~QXObjectBase()
{
    // An object deleted while still registered must not stay in the table,
    // where the collector would find it again.
    if (tableSlot >= 0) {
        ObjectTable* table = GC_GetObjectTable();
        if (tableSlot < table->capacity && table->entries[tableSlot] == this) GC_ReleaseSlot(tableSlot);
        tableSlot = -1;
    }
    if (propertyMap) {
        DestroyMap(propertyMap);
        propertyMap = nullptr;
    }
    if (slots) {
        for (uint32_t i = 0; i < slotCount; ++i) RValue_Release(&slots[i]);
        MemoryManager::Free(slots);
        slots = nullptr;
    }
    MemoryManager::Free(weakRefs);
    weakRefs = nullptr;
    weakRefCount = 0;
    prototype = nullptr;
    slotCount = 0;
    FreeRegex(this);
}

PropertyMap* QXObjectBase::EnsureMap()
{
    if (!propertyMap) propertyMap = new PropertyMap(8);
    return propertyMap;
}

RValue* QXObjectBase::GetVarRef(int32_t id)
{
    PropertyMap* map = EnsureMap();
    if (RValue** cell = map->Find(id)) return *cell;
    // The direct prototype only; a prototype without a map has no properties.
    if (prototype && prototype->propertyMap) {
        if (RValue** cell = prototype->propertyMap->Find(id)) return *cell;
    }
    RValue* cell = PropertyCell_Alloc(uint32_t(initialKind));
    map->Insert(id, cell);
    return cell;
}

RValue* QXObjectBase::GetVarRefForWrite(int32_t id)
{
    PropertyMap* map = EnsureMap();
    if (RValue** cell = map->Find(id)) return *cell;
    RValue* cell = PropertyCell_Alloc(uint32_t(initialKind));
    if (prototype && prototype->propertyMap) {
        if (RValue** inherited = prototype->propertyMap->Find(id)) RValue::CopyConstruct(cell, *inherited);
    }
    map->Insert(id, cell);
    return cell;
}

RValue* QXObjectBase::FindOrAddSlot(int32_t id)
{
    PropertyMap* map = EnsureMap();
    if (RValue** cell = map->Find(id)) return *cell;
    RValue* cell = PropertyCell_Alloc(uint32_t(initialKind));
    map->Insert(id, cell);
    return cell;
}

RValue* QXObjectBase::FindSlot(int32_t id)
{
    RValue** cell = EnsureMap()->Find(id);
    return cell ? *cell : nullptr;
}

// Ids that the slot array does not cover fall back to the map, so no id can
// index past the array.
RValue* QXObjectBase::GetSlot(int32_t id)
{
    if (slots && id >= 0 && uint32_t(id) < slotCount) return &slots[id];
    return FindOrAddSlot(id);
}

RValue* QXObjectBase::GetSlotDirect(int32_t id)
{
    if (slots && id >= 0 && uint32_t(id) < slotCount) return &slots[id];
    if (!propertyMap) return nullptr;
    RValue** cell = propertyMap->Find(id);
    return cell ? *cell : nullptr;
}

RValue* QXObjectBase::GetSlotByName(const char* name)
{
    return GetSlot(Variable_FindOrAddInstanceName(name));
}

RValue* QXObjectBase::FindSlotByName(const char* name)
{
    const int32_t id = Variable_FindName(name);
    if (id < 0) return nullptr;
    return GetSlot(id);
}

bool QXObjectBase::HasProperty(const char* name)
{
    if (!propertyMap) return false;
    const int32_t id = Variable_FindName(name);
    if (id < 0) return false;
    RValue** cell = propertyMap->Find(id);
    return cell && (*cell)->Kind() != VALUE_UNSET;
}

RValue* QXObjectBase::AddTarget(const char* name)
{
    if (!IsExtensible()) return nullptr;
    return GetSlot(Variable_FindOrAddInstanceName(name));
}

void QXObjectBase::AddString(const char* name, const char* text, int32_t attribute)
{
    RValue* target = AddTarget(name);
    if (!target) return;
    RValue fresh;
    RValue_NewString(&fresh, text);
    StoreFresh(target, &fresh, attribute);
}

int32_t QXObjectBase::AddValue(const char* name, const RValue& value, int32_t attribute)
{
    RValue* target = AddTarget(name);
    if (!target) return attribute;
    // Barriers of the copy record against this object.
    GCContext_Push(this);
    target->AssignValue(value);
    GCContext_Pop();
    target->flags = uint32_t(attribute);
    return attribute;
}

void QXObjectBase::AddInt(const char* name, int32_t value, int32_t attribute)
{
    AddReal(name, double(value), attribute);
}

void QXObjectBase::AddReal(const char* name, double value, int32_t attribute)
{
    RValue* target = AddTarget(name);
    if (!target) return;
    RValue_Release(target);
    target->val = value;
    target->kind = VALUE_REAL;
    target->flags = uint32_t(attribute);
}

void QXObjectBase::AddObject(const char* name, QXObjectBase* object, int32_t attribute)
{
    RValue* target = AddTarget(name);
    if (!target) return;
    RValue_Release(target);
    target->pObj = object;
    target->kind = VALUE_OBJECT;
    target->flags = uint32_t(attribute);
    GC_WriteBarrier(this, object);
}

void QXObjectBase::AddPointer(const char* name, void* pointer, int32_t attribute)
{
    RValue* target = AddTarget(name);
    if (!target) return;
    RValue_Release(target);
    target->ptr = pointer;
    target->kind = VALUE_PTR;
    target->flags = uint32_t(attribute) & ~RVFLAG_OWNED;
}

void QXObjectBase::AddBool(const char* name, bool value, int32_t attribute)
{
    RValue* target = AddTarget(name);
    if (!target) return;
    RValue_Release(target);
    target->val = value ? 1.0 : 0.0;
    target->kind = VALUE_BOOL;
    target->flags = uint32_t(attribute);
}

void QXObjectBase::AddAccessor(const char* name, bool isStatic, PropertyRoutine getter, PropertyRoutine setter,
                               int32_t attribute)
{
    RValue* target = GetSlot(Variable_FindOrAddInstanceName(name));
    RValue_Release(target);
    QXObjectBase* property = Property_Create(isStatic ? nullptr : this, getter, setter);
    target->pObj = property;
    target->kind = VALUE_OBJECT;
    target->flags = uint32_t(attribute);
    GC_WriteBarrier(this, property);
}

void QXObjectBase::CopyProperties(QXObjectBase* source)
{
    if (!source->propertyMap) return;
    // A map this object already has is emptied rather than lost.
    if (propertyMap) DestroyMap(propertyMap);
    propertyMap = new PropertyMap(8);
    int index = 0;
    int32_t id = 0;
    while (PropertyMap::Entry* entry = source->propertyMap->NextEntry(index, &id)) {
        RValue* cell = PropertyCell_Alloc(uint32_t(initialKind));
        RValue::CopyConstruct(cell, entry->value);
        propertyMap->Insert(id, cell);
    }
}

void QXObjectBase::Clear(bool deferred, GC_DeferredList* list)
{
    if (slots) {
        for (uint32_t i = 0; i < slotCount; ++i) {
            RValue* slot = &slots[i];
            const uint32_t k = slot->Kind();
            // The block stays alive until the main thread has released them.
            if (list && (k == VALUE_STRING || k == VALUE_ARRAY)) {
                list->PushCell(slot, 0);
            } else {
                RValue_Release(slot);
            }
        }
        if (list) {
            list->PushBlock(slots);
        } else {
            MemoryManager::Free(slots);
        }
        slots = nullptr;
    }
    slotCapacity = 0;
    slotCount = 0;

    if (propertyMap) {
        int index = 0;
        while (PropertyMap::Entry* entry = deferred ? propertyMap->TakeNextEntry(index, nullptr)
                                                    : propertyMap->NextEntry(index, nullptr)) {
            RValue* cell = entry->value;
            const uint32_t k = cell->Kind();
            if (list && (k == VALUE_STRING || k == VALUE_ARRAY)) {
                list->PushCell(cell, 1);
                continue;
            }
            RValue_Release(cell);
            if (list) {
                list->PushRecycledCell(cell);
            } else {
                PropertyCell_Recycle(cell);
            }
        }
        // A small drained map stays for the object's next use.
        if (!(deferred && propertyMap->capacity < 9)) {
            delete propertyMap;
            propertyMap = nullptr;
        }
    }
    FreeRegex(this);
    prototype = nullptr;
}

void QXObjectBase::AddWeakRef(CWeakRef* weakRef)
{
    ++weakRefCount;
    weakRefs = static_cast<CWeakRef**>(
        MemoryManager::ReAlloc(weakRefs, size_t(weakRefCount) * sizeof(CWeakRef*), "MemoryManager", 73));
    weakRefs[weakRefCount - 1] = weakRef;
}

void QXObjectBase::RemoveWeakRef(CWeakRef* weakRef)
{
    for (uint32_t i = 0; i < weakRefCount; ++i) {
        if (weakRefs[i] == weakRef) {
            weakRefs[i] = weakRefs[weakRefCount - 1];
            --weakRefCount;
            return;
        }
    }
}

QXObjectBase* QXObjectBase_Alloc(int32_t slotCount, int32_t initialKind, int32_t kind, bool withSlots)
{
    ENGINE_ASSERT(kind >= 0 && kind < OBJECT_KIND_COUNT);
    QXObjectBase* object = GC_TakePooled(kind);
    if (object) {
        if (object->slotCapacity < uint32_t(slotCount)) {
            const uint32_t oldCapacity = object->slots ? object->slotCapacity : 0;
            object->slotCapacity = uint32_t(slotCount);
            if (withSlots) {
                object->slots = static_cast<RValue*>(MemoryManager::ReAlloc(
                    object->slots, size_t(slotCount) * sizeof(RValue), "MemoryManager", 73));
                for (uint32_t i = oldCapacity; i < uint32_t(slotCount); ++i) object->slots[i].kind = VALUE_UNDEFINED;
            }
        }
        object->slotCount = uint32_t(slotCount);
        object->initialKind = initialKind;
        object->kind = kind;
        object->nextLink = nullptr;
        object->outerLink = nullptr;
        object->prototype = nullptr;
        // A reused object starts clean: nothing of its earlier use shows.
        object->className = nullptr;
        object->getOwnPropertyHook = nullptr;
        object->deletePropertyHook = nullptr;
        object->defineOwnPropertyHook = nullptr;
        FreeRegex(object);
        if (object->slots && initialKind != VALUE_UNDEFINED) {
            for (int32_t i = 0; i < slotCount; ++i) object->slots[i].kind = uint32_t(initialKind);
        }
    } else {
        object = new QXObjectBase(slotCount, initialKind);
        object->kind = kind;
    }

    if (withSlots && !object->slots && slotCount > 0) {
        object->slots = static_cast<RValue*>(
            MemoryManager::ReAlloc(nullptr, size_t(slotCount) * sizeof(RValue), "MemoryManager", 73));
        object->slotCapacity = uint32_t(slotCount);
        // Fresh slots read as the initial kind, undefined included (zeroed
        // memory would read as the real 0).
        for (int32_t i = 0; i < slotCount; ++i) object->slots[i].kind = uint32_t(initialKind);
    }

    object->tableSlot = GC_RegisterObject(object);
    const GCState& gc = GC_GetState();
    object->gcGeneration = gc.allocGeneration;
    object->gcCreationCycle = int32_t(gc.collectionNumber);
    object->flags = OBJFLAG_EXTENSIBLE;
    if (gc.enabled) Range_Include(&GC_GetGeneration(gc.allocGeneration)->slotRange, object->tableSlot);
    return object;
}
