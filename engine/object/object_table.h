// The object table: every registered collected object has a dense index
// (its tableSlot and its bit in the collector's mark bitmap). Free slots are
// kept on a stack and reused lowest-first so the bitmap stays dense; a slot
// inside the range being swept is never handed out. The table stores object
// pointers and owns nothing but its two arrays. Main thread only.
#pragma once

#include <cstdint>

class QXObjectBase;

struct ObjectTable {
    QXObjectBase** entries = nullptr; // null = free
    int32_t capacity = 0;
    int32_t liveCount = 0;
    int32_t cursor = 0; // where the next search starts
    int32_t* freeSlots = nullptr; // same capacity as entries
    int32_t freeCount = 0;

    ObjectTable() = default;
    ObjectTable(const ObjectTable&) = delete;
    ObjectTable& operator=(const ObjectTable&) = delete;
    ~ObjectTable();
};

// Stores object in a free slot outside [sweepStart, sweepEnd), growing the
// table first when it is too full for that, and answers the slot.
int32_t ObjectTable_Register(ObjectTable* table, QXObjectBase* object, int32_t sweepStart, int32_t sweepEnd);
// Empties slot and puts it on the free stack; out-of-range slots are skipped.
void ObjectTable_Release(ObjectTable* table, int32_t slot);
// Refills the free stack with every empty slot (lowest on top) and moves the
// cursor to the lowest one: after the collector has moved objects.
void ObjectTable_RebuildFreeSlots(ObjectTable* table);

// The engine's table, never destroyed.
ObjectTable* GC_GetObjectTable();
// The engine's table with the collector's sweep range; the caller stores
// the slot into tableSlot.
int32_t GC_RegisterObject(QXObjectBase* object);
// Empties the slot; the object it held is forgotten by the collector
// (remembered sets, gray list, queues), so nothing there outlives it.
void GC_ReleaseSlot(int32_t slot);
