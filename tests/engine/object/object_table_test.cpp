#include "engine/object/object_table.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/object/object_base.h"

namespace {

// The table stores pointers only; distinct fake addresses are enough.
QXObjectBase* Fake(int i)
{
    return reinterpret_cast<QXObjectBase*>(uintptr_t(0x10000) + uintptr_t(i) * 64);
}

void Fill(ObjectTable* table, int count, int32_t sweepStart = 0, int32_t sweepEnd = 0)
{
    for (int i = 0; i < count; ++i) ObjectTable_Register(table, Fake(i), sweepStart, sweepEnd);
}

} // namespace

TEST(ObjectTable, SlotsAreHandedOutLowestFirstAndReused)
{
    ObjectTable table;
    Fill(&table, 5);
    EXPECT_EQ(table.capacity, 1024);
    EXPECT_EQ(table.liveCount, 5);
    EXPECT_EQ(table.cursor, 4);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(table.entries[i], Fake(i));

    ObjectTable_Release(&table, 3);
    ObjectTable_Release(&table, 1);
    EXPECT_EQ(table.liveCount, 3);
    EXPECT_EQ(table.cursor, 1);
    EXPECT_EQ(table.entries[1], nullptr);
    // Last released first, then the lowest fresh slot.
    EXPECT_EQ(ObjectTable_Register(&table, Fake(100), 0, 0), 1);
    EXPECT_EQ(ObjectTable_Register(&table, Fake(101), 0, 0), 3);
    EXPECT_EQ(ObjectTable_Register(&table, Fake(102), 0, 0), 5);
    EXPECT_EQ(table.liveCount, 6);
}

TEST(ObjectTable, ReleasingAFreeOrForeignSlotChangesNothing)
{
    ObjectTable table;
    ObjectTable_Release(&table, 0); // no table yet
    Fill(&table, 2);
    const int32_t freeCount = table.freeCount;
    for (int32_t slot : {-1, 7, 1024, 5000}) ObjectTable_Release(&table, slot);
    EXPECT_EQ(table.liveCount, 2);
    EXPECT_EQ(table.freeCount, freeCount);
    ObjectTable_Release(&table, 1);
    ObjectTable_Release(&table, 1);
    EXPECT_EQ(table.liveCount, 1);
    EXPECT_EQ(table.freeCount, freeCount + 1);
}

TEST(ObjectTable, SlotsInTheSweepRangeAreNotReused)
{
    ObjectTable table;
    Fill(&table, 20);
    ObjectTable_Release(&table, 12);
    ObjectTable_Release(&table, 5);
    // Sweeping [4, 16): slot 5 and 12 stay empty; the popped entries are dropped.
    EXPECT_EQ(ObjectTable_Register(&table, Fake(200), 4, 16), 20);
    EXPECT_EQ(table.entries[5], nullptr);
    EXPECT_EQ(table.entries[12], nullptr);
    // Once the range moved on, the searches find them again.
    EXPECT_EQ(ObjectTable_Register(&table, Fake(201), 0, 0), 21);
    table.freeCount = 0;
    table.cursor = 0;
    EXPECT_EQ(ObjectTable_Register(&table, Fake(202), 0, 0), 5);
    EXPECT_EQ(ObjectTable_Register(&table, Fake(203), 0, 0), 12);
}

TEST(ObjectTable, SearchWrapsAroundTheSweepRange)
{
    ObjectTable table;
    Fill(&table, 1000);
    ASSERT_EQ(table.capacity, 1024);
    // Everything above the cursor taken, slot 2 free but not on the stack:
    // the search runs from the cursor to the end and wraps to the range start.
    for (int i = 1000; i < 1024; ++i) table.entries[i] = Fake(i);
    ObjectTable_Release(&table, 2);
    table.freeCount = 0;
    table.cursor = 900;
    EXPECT_EQ(ObjectTable_Register(&table, Fake(300), 500, 510), 2);
    EXPECT_EQ(table.capacity, 1024);
}

TEST(ObjectTable, GrowsByHalfIncludingTheSweepReserve)
{
    struct Case {
        const char* name;
        int32_t sweepStart;
        int32_t sweepEnd;
        int fill; // registrations before the growing one
        int32_t capacity; // after it
    };
    const Case cases[] = {
        {"idle, full", 0, 0, 1024, 1536},
        {"idle, one free", 0, 0, 1023, 1024},
        // 1014 live + a reserve of 10 fills 1024: (1024 + 10) * 3 / 2.
        {"sweeping 10", 2000, 2010, 1014, 1551},
        {"empty range", 5, 5, 1023, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectTable table;
        Fill(&table, c.fill);
        const int32_t slot = ObjectTable_Register(&table, Fake(5000), c.sweepStart, c.sweepEnd);
        EXPECT_EQ(table.capacity, c.capacity);
        EXPECT_FALSE(slot >= c.sweepStart && slot < c.sweepEnd);
        EXPECT_EQ(table.entries[slot], Fake(5000));
        EXPECT_EQ(table.liveCount, c.fill + 1);
    }
}

// After the collector has moved objects down, the free stack is rebuilt so
// that the lowest empty slots are handed out first again.
TEST(ObjectTable, RebuiltFreeStackHandsOutTheLowestEmptySlotsFirst)
{
    ObjectTable table;
    Fill(&table, 6);
    // Compaction: slot 5's object moved into slot 1, slot 3 freed; the old
    // stack knows nothing of either.
    table.entries[1] = table.entries[5];
    table.entries[5] = nullptr;
    table.entries[3] = nullptr;
    table.liveCount = 4;
    ObjectTable_RebuildFreeSlots(&table);
    EXPECT_EQ(table.cursor, 3);
    EXPECT_EQ(table.freeCount, table.capacity - 4);
    for (int32_t expected : {3, 5, 6}) EXPECT_EQ(ObjectTable_Register(&table, Fake(200 + expected), 0, 0), expected);
}
