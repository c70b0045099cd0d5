// Collector support seen by the rest of the engine: the collector state the
// object side reads and writes, the gray list, the write barrier every store
// of a collected reference goes through, and the GC context stack whose top
// names the container of current writes. Barrier invariant: a store of a
// generation-y object into a generation-g container (g > y) puts the stored
// object in set y and the container in every set strictly between; during a
// mark, a store into a marked container (or one outside the sweep range)
// queues the stored object. All of it is main-thread data.
#pragma once

#include <cstdint>

class QXObjectBase;
struct RValue;

constexpr int32_t GC_GENERATION_COUNT = 5;
// The current depth while no collection runs.
constexpr int32_t GC_DEPTH_IDLE = 5;

struct GCState {
    bool enabled = true;
    uint32_t collectionNumber = 1;
    int32_t allocGeneration = 0; // generation of new objects (4 while loading)
    bool inProgress = false;
    // Table slots being swept: [sweepStart, sweepEnd).
    int32_t sweepStart = 0;
    int32_t sweepEnd = 0;
    int32_t currentDepth = GC_DEPTH_IDLE; // highest generation being collected
    // Set from the gray entry marked next; lets Mark reach an object older
    // than the current depth.
    bool young = true;
    int32_t markedCount = 0;
};

GCState& GC_GetState();
int32_t GC_GetCurrentGeneration();
void GC_SetCurrentGeneration(int32_t generation);
// True when slot lies in the sweep range of the collection in progress.
bool GC_InSweepRange(int32_t slot);

// Gray list entry. container: marked through the container routine.
struct GCGrayEntry {
    QXObjectBase* object;
    uint8_t container;
    uint8_t young;
};
struct GCGrayList {
    GCGrayEntry* entries = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t next = 0; // next entry to process
};
GCGrayList& GC_GetGrayList();

// Queues object for marking (flag OBJFLAG_GRAY) unless it already waits,
// was marked in this collection, or (young false) is older than the depth.
void GC_Remember(QXObjectBase* object, bool young);
// GC_Remember (young false) of the object an array, object or accessor
// value holds; other kinds are ignored.
void GC_RememberValue(const RValue& value);
// The mark callback for values: the same as GC_RememberValue.
void GC_MarkValueCallback(const RValue* value);

// Nothing when the collector is disabled or either side is null.
void GC_WriteBarrier(QXObjectBase* container, QXObjectBase* stored);

// The GC context stack. Pops never go below empty; Top is null when the
// stack is empty.
QXObjectBase* GCContext_Top();
QXObjectBase* GCContext_Push(QXObjectBase* container);
void GCContext_Pop(int32_t count = 1);
void GCContext_PopOne();
int32_t GCContext_Depth();
// Entry i (0 = bottom) of the stack; the collector treats every entry as a root.
QXObjectBase* GCContext_At(int32_t i);
// Takes object off the gray list (its entries become null) and clears its
// gray flag: an object freed while it waits there.
void GC_UnqueueObject(QXObjectBase* object);
