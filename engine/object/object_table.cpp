#include "engine/object/object_table.h"

#include <algorithm>
#include <cstring>

#include "platform/system/assert.h"
#include "engine/core/memory_manager.h"
#include "engine/object/gc.h"
#include "engine/object/gc_collector.h"

namespace {

// First size of an empty table; later growth is by half.
constexpr int32_t kInitialCapacity = 1024;

void Grow(ObjectTable* table, int32_t reserved)
{
    const int32_t oldCapacity = table->capacity;
    int32_t capacity = ((oldCapacity + reserved) * 3) / 2;
    capacity = std::max({capacity, oldCapacity + reserved + 1, kInitialCapacity});

    table->entries = static_cast<QXObjectBase**>(
        MemoryManager::ReAlloc(table->entries, size_t(capacity) * sizeof(QXObjectBase*), "MemoryManager", 73));
    std::memset(static_cast<void*>(table->entries + oldCapacity), 0,
                size_t(capacity - oldCapacity) * sizeof(QXObjectBase*));
    table->freeSlots = static_cast<int32_t*>(
        MemoryManager::ReAlloc(table->freeSlots, size_t(capacity) * sizeof(int32_t), "MemoryManager", 73));
    // Highest first, so the lowest new slot is popped first.
    for (int32_t slot = capacity - 1; slot >= oldCapacity; --slot) table->freeSlots[table->freeCount++] = slot;
    table->capacity = capacity;
}

int32_t SearchFree(const ObjectTable* table, int32_t from, int32_t to)
{
    for (int32_t slot = from; slot < to; ++slot) {
        if (!table->entries[slot]) return slot;
    }
    return -1;
}

int32_t FindSlot(ObjectTable* table, int32_t sweepStart, int32_t sweepEnd, int32_t reserved)
{
    const auto inSweep = [&](int32_t slot) { return slot >= sweepStart && slot < sweepEnd; };
    while (table->freeCount > 0) {
        const int32_t slot = table->freeSlots[--table->freeCount];
        if (!inSweep(slot) && !table->entries[slot]) return slot;
    }

    int32_t slot = SearchFree(table, table->cursor, std::min(table->capacity, sweepStart));
    if (slot >= 0) return slot;

    // From above the sweep range round to its start.
    const int32_t start = std::max(table->cursor, sweepEnd);
    const int32_t positions = table->capacity - start - reserved + sweepEnd;
    for (int32_t i = 0, probe = start; i < positions; ++i, ++probe) {
        if (probe >= table->capacity) probe = 0;
        if (!inSweep(probe) && !table->entries[probe]) return probe;
    }

    return SearchFree(table, sweepEnd, std::min(table->cursor, table->capacity));
}

} // namespace

ObjectTable::~ObjectTable()
{
    MemoryManager::Free(entries);
    MemoryManager::Free(freeSlots);
}

int32_t ObjectTable_Register(ObjectTable* table, QXObjectBase* object, int32_t sweepStart, int32_t sweepEnd)
{
    const int32_t reserved = std::max(sweepEnd - sweepStart, 0);
    if (table->liveCount >= table->capacity - reserved) Grow(table, reserved);

    const int32_t slot = FindSlot(table, sweepStart, sweepEnd, reserved);
    // Growth leaves a free slot outside the sweep range, and the searches
    // cover every slot outside it.
    ENGINE_ASSERT(slot >= 0);
    table->entries[slot] = object;
    ++table->liveCount;
    table->cursor = slot;
    return slot;
}

void ObjectTable_RebuildFreeSlots(ObjectTable* table)
{
    table->freeCount = 0;
    table->cursor = table->capacity;
    for (int32_t slot = table->capacity - 1; slot >= 0; --slot) {
        if (table->entries[slot]) continue;
        table->freeSlots[table->freeCount++] = slot;
        table->cursor = slot;
    }
    if (table->cursor == table->capacity) table->cursor = 0;
}

void ObjectTable_Release(ObjectTable* table, int32_t slot)
{
    if (!table->entries || slot < 0 || slot >= table->capacity || !table->entries[slot]) return;
    table->entries[slot] = nullptr;
    table->freeSlots[table->freeCount++] = slot;
    table->cursor = std::min(table->cursor, slot);
    --table->liveCount;
}

ObjectTable* GC_GetObjectTable()
{
    // Never destroyed: registered objects stay reachable until the process ends.
    static ObjectTable* table = new ObjectTable();
    return table;
}

int32_t GC_RegisterObject(QXObjectBase* object)
{
    const GCState& gc = GC_GetState();
    return ObjectTable_Register(GC_GetObjectTable(), object, gc.sweepStart, gc.sweepEnd);
}

void GC_ReleaseSlot(int32_t slot)
{
    ObjectTable* table = GC_GetObjectTable();
    if (table->entries && slot >= 0 && slot < table->capacity && table->entries[slot]) {
        GC_ForgetObject(table->entries[slot]);
    }
    ObjectTable_Release(table, slot);
}
