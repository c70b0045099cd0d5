#include "engine/ds/ds_tables.h"

#include <climits>

#include "engine/core/conversions.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/error.h"
#include "engine/core/mutex.h"
#include "engine/ds/ds_containers.h"
#include "engine/ds/ds_grid.h"
#include "engine/ds/ds_map.h"
#include "engine/ds/ds_value.h"

constinit DS_Table<CDS_Map> g_DSMaps;
constinit DS_Table<CDS_List> g_DSLists;
constinit DS_Table<CDS_Stack> g_DSStacks;
constinit DS_Table<CDS_Queue> g_DSQueues;
constinit DS_Table<CDS_Grid> g_DSGrids;
constinit DS_Table<CDS_Priority> g_DSPriorities;

namespace {

// Built on the first call, which C++ makes thread-safe; never destroyed
// before the tables it guards.
Mutex& DsMutex()
{
    static Mutex mutex("DsMutex");
    return mutex;
}

int32_t g_destructionStamp = 0;

void FreeGrid(CDS_Grid* grid)
{
    grid->Destroy();
    delete grid;
}

DS_GridFreeRoutine g_gridFree = FreeGrid;

template <typename T>
int32_t CountLive(const DS_Table<T>& table)
{
    int32_t live = 0;
    for (int32_t i = 0; i < table.count; ++i) live += table.slots[i] ? 1 : 0;
    return live;
}

template <typename T>
void DeleteAll(DS_Table<T>* table)
{
    for (int32_t i = 0; i < table->count; ++i) {
        T* structure = table->slots[i];
        table->slots[i] = nullptr;
        delete structure;
    }
}

// A nested structure is destroyed once: a non-zero stamp means it is being
// cleared or destroyed further up the walk.
template <typename T>
void DestroyNested(DS_Table<T>* table, int32_t id)
{
    T* structure = table->Get(id);
    if (!structure || structure->destructionStamp != 0) return;
    structure->destructionStamp = DS_NextDestructionStamp();
    table->slots[id] = nullptr;
    delete structure;
}

// Marks are only followed on numbers: converting anything else could raise
// in the middle of a clear.
bool HoldsNumber(const RValue& value)
{
    switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: return true;
    default: return false;
    }
}

} // namespace

void DS_Lock()
{
    DsMutex().Lock();
}

void DS_Unlock()
{
    DsMutex().Unlock();
}

int32_t DS_NewListIndex()
{
    return DS_TakeSlot(&g_DSLists);
}

int32_t DS_NewMapIndex()
{
    DS_LockGuard lock;
    return DS_TakeSlot(&g_DSMaps);
}

int32_t DS_CreateStack()
{
    const int32_t id = DS_TakeSlot(&g_DSStacks);
    g_DSStacks.slots[id] = new CDS_Stack();
    return id;
}

int32_t DS_CreateGrid(int32_t width, int32_t height)
{
    if (!DS_GridSizeAllowed(width, height, "DS_CreateGrid")) return -1;
    const int32_t id = DS_TakeSlot(&g_DSGrids);
    g_DSGrids.slots[id] = new CDS_Grid(width, height);
    return id;
}

CDS_List* DS_GetList(int32_t id)
{
    CDS_List* list = g_DSLists.Get(id);
    if (!list) Error_Raise("Data structure with index does not exist.");
    return list;
}

CDS_Map* DS_GetMap(int32_t id)
{
    if (id < 0) return nullptr;
    DS_LockGuard lock;
    return id < g_DSMaps.capacity ? g_DSMaps.slots[id] : nullptr;
}

CDS_Grid** DS_GetGrids(int32_t* count)
{
    *count = g_DSGrids.count;
    return g_DSGrids.slots;
}

CDS_Stack** DS_GetStacks(int32_t* count)
{
    *count = g_DSStacks.count;
    return g_DSStacks.slots;
}

CDS_Queue** DS_GetQueues(int32_t* count)
{
    *count = g_DSQueues.count;
    return g_DSQueues.slots;
}

CDS_Priority** DS_GetPriorities(int32_t* count)
{
    *count = g_DSPriorities.count;
    return g_DSPriorities.slots;
}

int32_t DS_CountLists() { return CountLive(g_DSLists); }
int32_t DS_CountMaps() { return CountLive(g_DSMaps); }
int32_t DS_CountQueues() { return CountLive(g_DSQueues); }
int32_t DS_CountGrids() { return CountLive(g_DSGrids); }
int32_t DS_CountPriorities() { return CountLive(g_DSPriorities); }
int32_t DS_CountStacks() { return CountLive(g_DSStacks); }

bool DS_Exists(int32_t id, int32_t kind)
{
    DS_LockGuard lock;
    switch (kind) {
    case DS_TYPE_MAP: return g_DSMaps.Get(id) != nullptr;
    case DS_TYPE_LIST: return g_DSLists.Get(id) != nullptr;
    case DS_TYPE_STACK: return g_DSStacks.Get(id) != nullptr;
    case DS_TYPE_QUEUE: return g_DSQueues.Get(id) != nullptr;
    case DS_TYPE_GRID: return g_DSGrids.Get(id) != nullptr;
    case DS_TYPE_PRIORITY: return g_DSPriorities.Get(id) != nullptr;
    default: return false;
    }
}

bool DS_DestroyList(int32_t id)
{
    if (!g_DSLists.InRange(id)) return false;
    // The slot empties first, so the list's own nested walk cannot reach it.
    CDS_List* list = g_DSLists.slots[id];
    g_DSLists.slots[id] = nullptr;
    delete list;
    return true;
}

bool DS_DestroyMap(int32_t id)
{
    DS_LockGuard lock;
    if (!g_DSMaps.InRange(id)) return false;
    CDS_Map* map = g_DSMaps.slots[id];
    g_DSMaps.slots[id] = nullptr;
    delete map;
    return true;
}

int32_t DS_NextDestructionStamp()
{
    g_destructionStamp = g_destructionStamp == INT32_MAX ? 1 : g_destructionStamp + 1;
    return g_destructionStamp;
}

void DS_ReleaseNested(RValue* entry)
{
    const uint32_t marks = entry->kind & (DS_MARK_MAP | DS_MARK_LIST);
    if (marks) {
        int32_t id = 0;
        if (HoldsNumber(*entry) && RValue_TryToInt32(*entry, &id)) {
            if (marks & DS_MARK_MAP) DestroyNested(&g_DSMaps, id);
            if (marks & DS_MARK_LIST) DestroyNested(&g_DSLists, id);
        }
        entry->kind &= KIND_MASK;
    }
    RValue_Release(entry);
}

void DS_SetGridFreeRoutine(DS_GridFreeRoutine routine)
{
    g_gridFree = routine ? routine : FreeGrid;
}

void DS_FreeAll()
{
    DS_LockGuard lock;
    for (int32_t id = 0; id < g_DSMaps.count; ++id) DS_DestroyMap(id);
    for (int32_t id = 0; id < g_DSLists.count; ++id) DS_DestroyList(id);
    DeleteAll(&g_DSStacks);
    DeleteAll(&g_DSQueues);
    for (int32_t id = 0; id < g_DSGrids.count; ++id) {
        CDS_Grid* grid = g_DSGrids.slots[id];
        if (!grid) continue;
        g_DSGrids.slots[id] = nullptr;
        g_gridFree(grid);
    }
    DeleteAll(&g_DSPriorities);
    g_EngineHooks.ds.clearAsyncLoad();
}
