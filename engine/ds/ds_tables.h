// The six id tables of the data structures, one per DS_Type, and "DsMutex".
// An id is a slot index: valid for its kind when 0 <= id < count and the
// slot is not null. Taking a slot reuses the lowest free one, else appends
// (the slot array grows 16 at a time, new slots null); count is a high-water
// mark that never shrinks. A table owns the containers in its slots. The map
// table is scanned and grown under "DsMutex" (maps are also built off the
// main thread); the other tables and every lookup but DS_GetMap take no lock
// and belong to the main thread. "DsMutex" is re-entrant, exists from the
// first call on any thread, and is taken before "MemoryManagerMutex".
#pragma once

#include <cstdint>

#include "engine/core/memory_manager.h"
#include "engine/core/rvalue.h"

class CDS_List;
class CDS_Map;
class CDS_Grid;
class CDS_Stack;
class CDS_Queue;
class CDS_Priority;

template <typename T>
struct DS_Table {
    int32_t capacity = 0; // slots allocated; slots from count on are null
    T** slots = nullptr;
    int32_t count = 0; // slots handed out so far (high-water mark)

    bool InRange(int32_t id) const { return id >= 0 && id < count; }
    // The structure of a valid id, else null. No lock, no error.
    T* Get(int32_t id) const { return InRange(id) ? slots[id] : nullptr; }
};

// The lowest free slot, else slot count (growing the array by 16 when
// full). The caller stores its new container there.
template <typename T>
int32_t DS_TakeSlot(DS_Table<T>* table)
{
    for (int32_t i = 0; i < table->count; ++i) {
        if (!table->slots[i]) return i;
    }
    if (table->count >= table->capacity) {
        const int32_t capacity = table->count + 16;
        table->slots = static_cast<T**>(
            MemoryManager::ReAlloc(table->slots, size_t(capacity) * sizeof(T*), __FILE__, __LINE__));
        table->capacity = capacity;
    }
    return table->count++;
}

extern DS_Table<CDS_Map> g_DSMaps;
extern DS_Table<CDS_List> g_DSLists;
extern DS_Table<CDS_Stack> g_DSStacks;
extern DS_Table<CDS_Queue> g_DSQueues;
extern DS_Table<CDS_Grid> g_DSGrids;
extern DS_Table<CDS_Priority> g_DSPriorities;

// "DsMutex". DS_LockGuard holds it for a scope, also while an error unwinds.
void DS_Lock();
void DS_Unlock();
class DS_LockGuard {
public:
    DS_LockGuard() { DS_Lock(); }
    ~DS_LockGuard() { DS_Unlock(); }
    DS_LockGuard(const DS_LockGuard&) = delete;
    DS_LockGuard& operator=(const DS_LockGuard&) = delete;
};

// Slot allocation. The map form holds "DsMutex" while it scans and grows.
int32_t DS_NewListIndex();
int32_t DS_NewMapIndex();
// A new empty stack in a new slot; its id.
int32_t DS_CreateStack();
// A new grid of width x height cells (real 0) in a new slot; its id. A size
// above the grid limit raises, takes no slot and answers -1.
int32_t DS_CreateGrid(int32_t width, int32_t height);

// The list of a valid id; otherwise raises "Data structure with index does
// not exist." and answers null.
CDS_List* DS_GetList(int32_t id);
// The map in slot id (read holding "DsMutex"), null for a negative id, one
// at or past the capacity, or a free slot. Raises nothing.
CDS_Map* DS_GetMap(int32_t id);
// Slot arrays with their counts; not to be kept across a create.
CDS_Grid** DS_GetGrids(int32_t* count);
CDS_Stack** DS_GetStacks(int32_t* count);
CDS_Queue** DS_GetQueues(int32_t* count);
CDS_Priority** DS_GetPriorities(int32_t* count);

// Non-null slots below count.
int32_t DS_CountLists();
int32_t DS_CountMaps();
int32_t DS_CountQueues();
int32_t DS_CountGrids();
int32_t DS_CountPriorities();
int32_t DS_CountStacks();

// ds_exists: id valid in the table of kind (1 .. 6); false for every other
// id or kind. Holds "DsMutex".
bool DS_Exists(int32_t id, int32_t kind);

// The destroy built-ins' table step: false when the id lies outside
// 0 .. count-1; else true, and a structure in the slot is deleted (its
// nested marks followed) and the slot emptied. The map form holds "DsMutex".
bool DS_DestroyList(int32_t id);
bool DS_DestroyMap(int32_t id);

// The next destruction stamp (counting from 1), shared by lists and maps.
int32_t DS_NextDestructionStamp();
// Nested release of one list entry or map value. When it carries a mark and
// holds a number, the list (bit 30) or map (bit 31) of that id is destroyed
// and its slot emptied, unless it is being cleared or destroyed already.
// Then the marks are removed and the entry released (undefined).
void DS_ReleaseNested(RValue* entry);

// How DS_FreeAll frees a grid: by default set to 0 x 0, proxy detached (out
// of the collector's roots), deleted. A test may stand in its own routine;
// null restores the default.
using DS_GridFreeRoutine = void (*)(CDS_Grid* grid);
void DS_SetGridFreeRoutine(DS_GridFreeRoutine routine);

// Shutdown, holding "DsMutex": every map, then list (nested marks followed),
// stack, queue, grid and priority queue is destroyed and its slot emptied;
// then async_load becomes -1 (through the ds hook). The tables keep their
// capacity and count.
void DS_FreeAll();
