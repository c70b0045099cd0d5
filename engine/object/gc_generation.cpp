#include "engine/object/gc_generation.h"

#include <climits>

#include "engine/core/memory_manager.h"
#include "engine/object/gc.h"
#include "engine/object/object_base.h"

namespace {

constexpr int32_t kRememberedSetCapacity = 16;
// The ratio a record starts with, before any collection measured one.
constexpr float kInitialRatio = 4096.0f;

void ResetCounters(GCGeneration* generation)
{
    generation->slotRange = GCSlotRange{INT_MAX, -1};
    generation->lastGCFrame = -1;
    generation->refTouched = 0;
    generation->refCollected = 0;
    generation->refDepth = 0;
    generation->ratio = kInitialRatio;
    generation->touched = 0;
    generation->collected = 0;
}

struct GenerationRecords {
    GCGeneration records[GC_GENERATION_COUNT];

    GenerationRecords()
    {
        for (int32_t i = 0; i < GC_GENERATION_COUNT; ++i) Generation_Init(&records[i], i);
    }
    ~GenerationRecords()
    {
        for (GCGeneration& record : records) Generation_Destroy(&record);
    }
};

} // namespace

GC_ObjectList::~GC_ObjectList()
{
    MemoryManager::Free(items);
}

void GC_ListPush(GC_ObjectList* list, QXObjectBase* object, bool force)
{
    if (!force && object->gcGeneration != list->generation) return;
    if (list->count == list->capacity) {
        const int32_t capacity = list->capacity ? list->capacity * 2 : 1;
        list->items = static_cast<QXObjectBase**>(
            MemoryManager::ReAlloc(list->items, size_t(capacity) * sizeof(QXObjectBase*), "MemoryManager", 73));
        list->capacity = capacity;
    }
    list->items[list->count++] = object;
}

void GC_ListClear(GC_ObjectList* list)
{
    list->count = 0;
}

void Range_Include(GCSlotRange* range, int32_t slot)
{
    if (slot < range->lowest) range->lowest = slot;
    if (slot > range->highest) range->highest = slot;
}

void Generation_Init(GCGeneration* generation, int32_t index)
{
    generation->rememberedSet = new GCObjectSet(kRememberedSetCapacity);
    generation->index = index;
    generation->extraRoots.generation = index;
    ResetCounters(generation);
    generation->maxAge = 0;
    generation->savedMaxAge = 0;
    generation->traversalTime = 0;
}

void Generation_Reset(GCGeneration* generation)
{
    delete generation->rememberedSet;
    generation->rememberedSet = new GCObjectSet(kRememberedSetCapacity);
    GC_ListClear(&generation->extraRoots);
    ResetCounters(generation);
}

void Generation_Destroy(GCGeneration* generation)
{
    delete generation->rememberedSet;
    generation->rememberedSet = nullptr;
    MemoryManager::Free(generation->extraRoots.items);
    generation->extraRoots.items = nullptr;
    generation->extraRoots.count = 0;
    generation->extraRoots.capacity = 0;
}

GCGeneration* GC_GetGeneration(int32_t index)
{
    static GenerationRecords generations;
    ENGINE_ASSERT(index >= 0 && index < GC_GENERATION_COUNT);
    return &generations.records[index];
}

void GC_StampGeneration(QXObjectBase* object)
{
    const GCState& gc = GC_GetState();
    if (!gc.enabled) return;
    object->gcGeneration = gc.allocGeneration;
    object->gcCreationCycle = int32_t(gc.collectionNumber);
    Range_Include(&GC_GetGeneration(gc.allocGeneration)->slotRange, object->tableSlot);
}

void GC_RememberInGeneration(GCGeneration* generation, QXObjectBase* object)
{
    if (object) generation->rememberedSet->Insert(object, object);
}

void GC_ForgetInGeneration(GCGeneration* generation, QXObjectBase* object)
{
    if (object) generation->rememberedSet->Remove(object);
}

void Generation_ShrinkSet(GCGeneration* generation)
{
    GCObjectSet* set = generation->rememberedSet;
    if (set->capacity <= kRememberedSetCapacity || 16 * set->count >= set->capacity) return;
    int32_t capacity = kRememberedSetCapacity;
    const int32_t wanted = set->count * 5 / 3;
    while (capacity < wanted) capacity *= 2;
    auto* shrunk = new GCObjectSet(capacity);
    int index = 0;
    while (GCObjectSet::Entry* entry = set->NextEntry(index, nullptr)) shrunk->Insert(entry->key, entry->value);
    delete set;
    generation->rememberedSet = shrunk;
}

void Generation_MoveSet(GCGeneration* from, GCGeneration* to)
{
    GCObjectSet* set = from->rememberedSet;
    int index = 0;
    while (GCObjectSet::Entry* entry = set->NextEntry(index, nullptr)) {
        to->rememberedSet->Insert(entry->key, entry->value);
    }
    const int32_t capacity = set->capacity;
    delete set;
    from->rememberedSet = new GCObjectSet(capacity);
}
