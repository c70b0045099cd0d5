// Generation records of the generational collector, one for each generation
// 0 (youngest) to 4. A record holds the generation's remembered set (objects
// through which older objects reach into this generation or a younger one),
// its extra root list, the lowest and highest object-table slot of objects
// created in it, and the collector's per-generation statistics. The records
// are function-local statics built on first use and destroyed at exit.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/hash_map.h"

class QXObjectBase;

// Object set: key and value are the same object.
using GCObjectSet = CHashMap<QXObjectBase*, QXObjectBase*>;

// Growable object list; GC_ListPush keeps objects of one generation unless forced.
struct GC_ObjectList {
    QXObjectBase** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t generation = 0;

    GC_ObjectList() = default;
    GC_ObjectList(const GC_ObjectList&) = delete;
    GC_ObjectList& operator=(const GC_ObjectList&) = delete;
    ~GC_ObjectList();
};
void GC_ListPush(GC_ObjectList* list, QXObjectBase* object, bool force);
void GC_ListClear(GC_ObjectList* list);

// Lowest and highest table slot; {INT32_MAX, -1} when empty.
struct GCSlotRange {
    int32_t lowest;
    int32_t highest;
};
void Range_Include(GCSlotRange* range, int32_t slot);

struct GCGeneration {
    GCObjectSet* rememberedSet;
    int32_t index;
    GC_ObjectList extraRoots;
    GCSlotRange slotRange;
    int32_t lastGCFrame; // -1 before the first collection
    int32_t refTouched;
    int32_t refCollected;
    int32_t refDepth;
    float ratio;
    int32_t touched;
    int32_t collected;
    // Kept by Generation_Reset.
    int32_t maxAge;
    int32_t savedMaxAge;
    int64_t traversalTime; // microseconds
};
void Generation_Init(GCGeneration* generation, int32_t index);
// Empties the set and resets the record, keeping the ages and the time.
void Generation_Reset(GCGeneration* generation);
void Generation_Destroy(GCGeneration* generation);

// Record of generation 0..4.
GCGeneration* GC_GetGeneration(int32_t index);

// Registered objects take the current allocation generation and birth stamp
// and widen its slot range; nothing while the collector is disabled.
void GC_StampGeneration(QXObjectBase* object);

// Null objects are ignored.
void GC_RememberInGeneration(GCGeneration* generation, QXObjectBase* object);
void GC_ForgetInGeneration(GCGeneration* generation, QXObjectBase* object);

// A remembered set of capacity above 16 that is less than 1/16 full is
// rebuilt at the next power of two of 5/3 of its count (at least 16).
void Generation_ShrinkSet(GCGeneration* generation);
// Moves every member of from's set into to's and leaves from's set empty at
// its capacity (promotion of a generation).
void Generation_MoveSet(GCGeneration* from, GCGeneration* to);
