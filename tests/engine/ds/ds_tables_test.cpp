#include "engine/ds/ds_tables.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/value_fixture.h"
#include "engine/ds/ds_containers.h"
#include "engine/ds/ds_map.h"
#include "engine/ds/ds_value.h"

using namespace value_test;

namespace {

class DsTablesTest : public ValueTest {
protected:
    void SetUp() override
    {
        ValueTest::SetUp();
        DS_FreeAll();
    }
    void TearDown() override
    {
        DS_FreeAll();
        DS_SetGridFreeRoutine(nullptr);
        ValueTest::TearDown();
    }
};

int32_t NewList()
{
    const int32_t id = DS_NewListIndex();
    g_DSLists.slots[id] = new CDS_List();
    return id;
}

int32_t NewMap()
{
    const int32_t id = DS_NewMapIndex();
    g_DSMaps.slots[id] = new CDS_Map();
    return id;
}

RValue Marked(int32_t id, uint32_t mark)
{
    RValue v = Real(id);
    v.kind |= mark;
    return v;
}

std::vector<CDS_Grid*> g_freedGrids;
void RecordGridFree(CDS_Grid* grid)
{
    g_freedGrids.push_back(grid);
}

} // namespace

TEST_F(DsTablesTest, IdsReuseTheLowestFreeSlot)
{
    EXPECT_EQ(NewList(), 0);
    EXPECT_EQ(NewList(), 1);
    EXPECT_EQ(NewList(), 2);
    EXPECT_TRUE(DS_DestroyList(1));
    EXPECT_EQ(NewList(), 1);
    EXPECT_EQ(NewList(), 3);
    EXPECT_EQ(DS_CountLists(), 4);

    // A table grows 16 slots at a time and stays dense.
    DS_Table<CDS_Stack> table;
    const struct {
        int32_t takes;
        int32_t capacity;
    } growth[] = {{1, 16}, {16, 16}, {17, 32}, {33, 48}};
    int32_t taken = 0;
    for (const auto& g : growth) {
        while (taken < g.takes) {
            const int32_t id = DS_TakeSlot(&table);
            EXPECT_EQ(id, taken);
            table.slots[id] = reinterpret_cast<CDS_Stack*>(&table); // any non-null marker
            ++taken;
        }
        EXPECT_EQ(table.capacity, g.capacity) << g.takes;
        EXPECT_EQ(table.count, g.takes);
        for (int32_t i = table.count; i < table.capacity; ++i) EXPECT_EQ(table.slots[i], nullptr);
    }
    table.slots[5] = nullptr;
    EXPECT_EQ(DS_TakeSlot(&table), 5);
    MemoryManager::Free(table.slots);
}

TEST_F(DsTablesTest, KindsHaveIndependentIds)
{
    const int32_t list = NewList();
    const int32_t map = NewMap();
    const int32_t stack = DS_CreateStack();
    EXPECT_EQ(list, 0);
    EXPECT_EQ(map, 0);
    EXPECT_EQ(stack, 0);
    DS_DestroyMap(map);

    const struct {
        int32_t id;
        int32_t kind;
        bool exists;
    } cases[] = {
        {0, DS_TYPE_LIST, true},     {0, DS_TYPE_MAP, false},       {0, DS_TYPE_STACK, true},
        {0, DS_TYPE_QUEUE, false},   {0, DS_TYPE_GRID, false},      {0, DS_TYPE_PRIORITY, false},
        {-1, DS_TYPE_LIST, false},   {1, DS_TYPE_LIST, false},      {g_DSLists.count, DS_TYPE_LIST, false},
        {0, 0, false},               {0, 7, false},                 {INT32_MIN, DS_TYPE_STACK, false},
    };
    for (const auto& c : cases) EXPECT_EQ(DS_Exists(c.id, c.kind), c.exists) << c.id << " kind " << c.kind;
}

TEST_F(DsTablesTest, LookupsOfBadIds)
{
    const int32_t list = NewList();
    EXPECT_EQ(DS_GetList(list), g_DSLists.slots[list]);
    for (int32_t id : {-1, list + 1, 1000}) {
        EXPECT_EQ(RaisedBy([&] { DS_GetList(id); }), "Data structure with index does not exist.") << id;
    }
    g_ErrorState.silenced = true;
    EXPECT_EQ(DS_GetList(-1), nullptr);
    g_ErrorState.silenced = false;

    const int32_t map = NewMap();
    EXPECT_NE(DS_GetMap(map), nullptr);
    for (int32_t id : {-1, INT32_MIN, g_DSMaps.capacity, 1 << 20}) {
        EXPECT_EQ(RaisedBy([&] { EXPECT_EQ(DS_GetMap(id), nullptr); }), "<nothing raised>") << id;
    }

    // Destroy: out of the table answers false; a free slot is fine.
    EXPECT_FALSE(DS_DestroyList(-1));
    EXPECT_FALSE(DS_DestroyList(g_DSLists.count));
    EXPECT_TRUE(DS_DestroyList(list));
    EXPECT_TRUE(DS_DestroyList(list));
    EXPECT_FALSE(DS_DestroyMap(g_DSMaps.count));
}

TEST_F(DsTablesTest, NestedReleaseDestroysMarkedStructuresOnce)
{
    // A list that names itself is cleared, not destroyed, and destroyed once.
    const int32_t self = NewList();
    CDS_List* list = g_DSLists.slots[self];
    list->Add(Marked(self, DS_MARK_LIST));
    list->Add(Str("after"));
    list->Clear();
    EXPECT_TRUE(DS_Exists(self, DS_TYPE_LIST));
    EXPECT_EQ(list->destructionStamp, 0);
    list->Add(Marked(self, DS_MARK_LIST));
    EXPECT_TRUE(DS_DestroyList(self));
    EXPECT_FALSE(DS_Exists(self, DS_TYPE_LIST));

    // A list holding a map: clearing the list destroys the map.
    const int32_t outer = NewList();
    const int32_t inner = NewMap();
    g_DSLists.slots[outer]->Add(Marked(inner, DS_MARK_MAP));
    g_DSLists.slots[outer]->Clear();
    EXPECT_FALSE(DS_Exists(inner, DS_TYPE_MAP));
    EXPECT_EQ(g_DSMaps.slots[inner], nullptr);

    // A cycle map -> list -> map ends; both go.
    const int32_t map = NewMap();
    const int32_t child = NewList();
    g_DSMaps.slots[map]->Add(Str("child"), Marked(child, DS_MARK_LIST));
    g_DSLists.slots[child]->Add(Marked(map, DS_MARK_MAP));
    g_DSLists.slots[child]->Add(Marked(999, DS_MARK_MAP)); // no such map: skipped
    EXPECT_TRUE(DS_DestroyMap(map));
    EXPECT_FALSE(DS_Exists(child, DS_TYPE_LIST));
    EXPECT_FALSE(DS_Exists(map, DS_TYPE_MAP));

    // A mark on something that is no number is dropped without raising.
    const int32_t keep = NewList();
    const int32_t holder = NewList();
    RValue markedText = Str("0");
    markedText.kind |= DS_MARK_LIST;
    g_DSLists.slots[holder]->Add(markedText);
    EXPECT_EQ(RaisedBy([&] { g_DSLists.slots[holder]->Clear(); }), "<nothing raised>");
    EXPECT_TRUE(DS_Exists(keep, DS_TYPE_LIST));
    markedText.kind &= KIND_MASK;
}

TEST_F(DsTablesTest, FreeAllEmptiesEveryTable)
{
    DS_SetGridFreeRoutine(RecordGridFree);
    g_freedGrids.clear();
    for (int32_t i = 0; i < 3; ++i) {
        NewList();
        NewMap();
        DS_CreateStack();
        const int32_t queue = DS_TakeSlot(&g_DSQueues);
        g_DSQueues.slots[queue] = new CDS_Queue();
        const int32_t priority = DS_TakeSlot(&g_DSPriorities);
        g_DSPriorities.slots[priority] = new CDS_Priority();
    }
    g_DSLists.slots[0]->Add(Marked(1, DS_MARK_LIST));
    g_DSMaps.slots[2]->Add(Str("list"), Marked(2, DS_MARK_LIST));
    g_DSStacks.slots[1]->Push(Str("text"));
    g_DSQueues.slots[1]->Enqueue(ArrayOf({Real(1)}));
    g_DSPriorities.slots[2]->Add(Str("v"), Real(1));
    DS_DestroyList(0);
    DS_DestroyMap(1);
    // The grid module is not part of this test: an opaque pointer stands in.
    int marker = 0;
    const int32_t grid = DS_TakeSlot(&g_DSGrids);
    g_DSGrids.slots[grid] = reinterpret_cast<CDS_Grid*>(&marker);
    const int32_t listCount = g_DSLists.count;

    DS_FreeAll();
    const int32_t counts[] = {DS_CountLists(), DS_CountMaps(),       DS_CountQueues(),
                              DS_CountGrids(), DS_CountPriorities(), DS_CountStacks()};
    for (int32_t c : counts) EXPECT_EQ(c, 0);
    EXPECT_EQ(g_freedGrids, std::vector<CDS_Grid*>{reinterpret_cast<CDS_Grid*>(&marker)});
    EXPECT_EQ(g_DSLists.count, listCount); // tables keep their high-water mark
    DS_FreeAll();
}

TEST_F(DsTablesTest, DsMutexIsReentrantAndExcludesOtherThreads)
{
    DS_Lock();
    DS_Lock();
    std::atomic<bool> entered{false};
    std::thread other([&] {
        DS_LockGuard lock;
        entered = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered.load());
    DS_Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(entered.load());
    DS_Unlock();
    other.join();
    EXPECT_TRUE(entered.load());
}
