#include "engine/object/property_cell.h"

#include "engine/core/bucket.h"

namespace {

// 65,535 cells a page, not registered with the memory manager.
using CellBucket = CBucket<16, 0x100000, false>;

struct CellPool {
    // Never destroyed: cells stay valid until the process ends.
    CellBucket* bucket = new CellBucket();
    RValue* recycled = nullptr;
};

CellPool& Pool()
{
    static CellPool pool;
    return pool;
}

RValue* NextOf(RValue* cell)
{
    return static_cast<RValue*>(cell->ptr);
}

} // namespace

RValue* PropertyCell_Alloc(uint32_t kind)
{
    CellPool& pool = Pool();
    RValue* cell = pool.recycled;
    if (cell) {
        pool.recycled = NextOf(cell);
    } else {
        cell = static_cast<RValue*>(pool.bucket->Alloc(false));
    }
    cell->v64 = 0;
    cell->flags = 0;
    cell->kind = kind;
    return cell;
}

void PropertyCell_ClearAndLink(RValue* cell, RValue* next)
{
    cell->flags = 0;
    cell->kind = VALUE_UNDEFINED;
    cell->ptr = next;
}

void PropertyCell_Recycle(RValue* cell)
{
    CellPool& pool = Pool();
    PropertyCell_ClearAndLink(cell, pool.recycled);
    pool.recycled = cell;
}

void PropertyCell_SpliceChain(RValue* head, RValue* tail)
{
    if (!head) return;
    CellPool& pool = Pool();
    tail->ptr = pool.recycled;
    pool.recycled = head;
}

uint64_t GC_GetSlotBytes()
{
    return 16u * uint64_t(Pool().bucket->FreeCount());
}
