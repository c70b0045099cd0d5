#include "engine/ds/ds_grid_builtins.h"

#include "engine/core/argument_checks.h"
#include "engine/core/console.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/core/memory_manager.h"
#include "engine/core/rvalue.h"
#include "engine/ds/ds_grid.h"
#include "engine/ds/ds_tables.h"

namespace {

#define GRID_BUILTIN(name) void F_##name(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)

constexpr const char* NO_DS = "Data structure with index does not exist.";

// The grid of a valid id; raises and answers null otherwise.
CDS_Grid* GridOf(int32_t id)
{
    CDS_Grid* grid = g_DSGrids.Get(id);
    if (!grid) Error_Raise("%s", NO_DS);
    return grid;
}

// The release-mode lookup: one unsigned test of id and cell, no message.
CDS_Grid* TrustedGrid(int32_t id, int32_t x, int32_t y)
{
    CDS_Grid* grid = uint32_t(id) < uint32_t(g_DSGrids.count) ? g_DSGrids.slots[id] : nullptr;
    return grid && grid->Contains(x, y) ? grid : nullptr;
}

void CopyCell(RValue* result, const RValue& cell)
{
    RValue_Release(result);
    RValue::CopyConstruct(result, &cell);
}

// The checking cell lookup of the accessors: null after the error or the
// console line.
CDS_Grid* CheckedCell(int32_t id, int32_t x, int32_t y, const char* direction)
{
    CDS_Grid* grid = GridOf(id);
    if (!grid) return nullptr;
    if (!grid->Contains(x, y)) {
        g_OutputConsole.Output("Grid %d, index out of bounds %s [%d,%d] - size is [%d,%d]\n", id, direction, x, y,
                               grid->width, grid->height);
        return nullptr;
    }
    return grid;
}

// Grid id, x and y: arguments 0 .. 2, converted in that order.
struct CellArgs {
    int32_t id, x, y;
    explicit CellArgs(const RValue* args) : id(QXGI32(args, 0)), x(QXGI32(args, 1)), y(QXGI32(args, 2)) {}
};

GRID_BUILTIN(ds_grid_create)
{
    const int32_t height = QXGI32(args, 1);
    const int32_t width = QXGI32(args, 0);
    RValue_SetReal(result, DS_CreateGrid(width, height));
}

GRID_BUILTIN(ds_grid_destroy)
{
    const int32_t id = QXGI32(args, 0);
    CDS_Grid* grid = GridOf(id);
    if (!grid) return;
    grid->Destroy();
    g_DSGrids.slots[id] = nullptr;
    delete grid;
}

GRID_BUILTIN(ds_grid_copy)
{
    const int32_t to = QXGI32(args, 0);
    const int32_t from = QXGI32(args, 1);
    CDS_Grid* destination = GridOf(to);
    if (!destination) return;
    if (CDS_Grid* source = GridOf(from)) destination->Assign(source);
}

GRID_BUILTIN(ds_grid_resize)
{
    const int32_t id = QXGI32(args, 0);
    const int32_t width = QXGI32(args, 1);
    const int32_t height = QXGI32(args, 2);
    if (CDS_Grid* grid = GridOf(id)) grid->Resize(width, height);
}

GRID_BUILTIN(ds_grid_width)
{
    RValue_SetReal(result, 0.0);
    if (CDS_Grid* grid = GridOf(QXGI32(args, 0))) RValue_SetReal(result, grid->width);
}

GRID_BUILTIN(ds_grid_height)
{
    RValue_SetReal(result, 0.0);
    if (CDS_Grid* grid = GridOf(QXGI32(args, 0))) RValue_SetReal(result, grid->height);
}

GRID_BUILTIN(ds_grid_clear)
{
    if (CDS_Grid* grid = GridOf(QXGI32(args, 0))) grid->SetAll(args[1]);
}

GRID_BUILTIN(ds_grid_set)
{
    const CellArgs at(args);
    if (CDS_Grid* grid = CheckedCell(at.id, at.x, at.y, "writing")) grid->SetCell(at.x, at.y, args[3]);
}

GRID_BUILTIN(ds_grid_set_unchecked)
{
    const CellArgs at(args);
    if (CDS_Grid* grid = TrustedGrid(at.id, at.x, at.y)) grid->SetCell(at.x, at.y, args[3]);
}

GRID_BUILTIN(ds_grid_set_pre)
{
    const CellArgs at(args);
    CDS_Grid* grid = CheckedCell(at.id, at.x, at.y, "writing");
    if (!grid) return;
    grid->SetCell(at.x, at.y, args[3]);
    CopyCell(result, args[3]);
}

GRID_BUILTIN(ds_grid_set_post)
{
    const CellArgs at(args);
    CDS_Grid* grid = CheckedCell(at.id, at.x, at.y, "writing");
    if (!grid) return;
    CopyCell(result, *grid->Cell(at.x, at.y));
    grid->SetCell(at.x, at.y, args[3]);
}

GRID_BUILTIN(ds_grid_get)
{
    const CellArgs at(args);
    if (CDS_Grid* grid = CheckedCell(at.id, at.x, at.y, "reading")) CopyCell(result, *grid->Cell(at.x, at.y));
}

GRID_BUILTIN(ds_grid_get_unchecked)
{
    const CellArgs at(args);
    if (CDS_Grid* grid = TrustedGrid(at.id, at.x, at.y)) CopyCell(result, *grid->Cell(at.x, at.y));
}

// At a cell: grid, x, y, value.
void ApplyAt(RValue* args, int32_t op)
{
    const CellArgs at(args);
    if (CDS_Grid* grid = GridOf(at.id)) grid->ApplyAt(at.id, op, at.x, at.y, args[3]);
}

GRID_BUILTIN(ds_grid_add) { ApplyAt(args, DS_CELL_ADD); }
GRID_BUILTIN(ds_grid_multiply) { ApplyAt(args, DS_CELL_MULTIPLY); }

// Rectangle arguments 1 .. 4 after the grid.
struct Rectangle {
    int32_t x1, y1, x2, y2;
    explicit Rectangle(const RValue* args)
        : x1(QXGI32(args, 1)), y1(QXGI32(args, 2)), x2(QXGI32(args, 3)), y2(QXGI32(args, 4))
    {
    }
};

// Disk arguments 1 .. 3 after the grid.
struct Disk {
    double xm, ym, r;
    explicit Disk(const RValue* args) : xm(QXGR(args, 1)), ym(QXGR(args, 2)), r(QXGR(args, 3)) {}
};

void ApplyRegion(RValue* args, int32_t op)
{
    const int32_t id = QXGI32(args, 0);
    const Rectangle rect(args);
    if (CDS_Grid* grid = GridOf(id)) grid->ApplyRegion(op, rect.x1, rect.y1, rect.x2, rect.y2, args[5]);
}

GRID_BUILTIN(ds_grid_set_region) { ApplyRegion(args, DS_CELL_SET); }
GRID_BUILTIN(ds_grid_add_region) { ApplyRegion(args, DS_CELL_ADD); }
GRID_BUILTIN(ds_grid_multiply_region) { ApplyRegion(args, DS_CELL_MULTIPLY); }

void ApplyDisk(RValue* args, int32_t op)
{
    const int32_t id = QXGI32(args, 0);
    const Disk disk(args);
    if (CDS_Grid* grid = GridOf(id)) grid->ApplyDisk(op, disk.xm, disk.ym, disk.r, args[4]);
}

GRID_BUILTIN(ds_grid_set_disk) { ApplyDisk(args, DS_CELL_SET); }
GRID_BUILTIN(ds_grid_add_disk) { ApplyDisk(args, DS_CELL_ADD); }
GRID_BUILTIN(ds_grid_multiply_disk) { ApplyDisk(args, DS_CELL_MULTIPLY); }

// grid, source, x1, y1, x2, y2, x, y.
void ApplyGridRegion(RValue* args, int32_t op)
{
    const int32_t id = QXGI32(args, 0);
    const int32_t sourceId = QXGI32(args, 1);
    const int32_t x1 = QXGI32(args, 2);
    const int32_t y1 = QXGI32(args, 3);
    const int32_t x2 = QXGI32(args, 4);
    const int32_t y2 = QXGI32(args, 5);
    const int32_t x = QXGI32(args, 6);
    const int32_t y = QXGI32(args, 7);
    CDS_Grid* grid = GridOf(id);
    if (!grid) return;
    if (CDS_Grid* source = GridOf(sourceId)) grid->ApplyGridRegion(op, source, x1, y1, x2, y2, x, y);
}

GRID_BUILTIN(ds_grid_set_grid_region) { ApplyGridRegion(args, DS_CELL_SET); }
GRID_BUILTIN(ds_grid_add_grid_region) { ApplyGridRegion(args, DS_CELL_ADD); }
GRID_BUILTIN(ds_grid_multiply_grid_region) { ApplyGridRegion(args, DS_CELL_MULTIPLY); }

using RectangleQuery = void (CDS_Grid::*)(RValue*, int32_t, int32_t, int32_t, int32_t) const;
using DiskQuery = void (CDS_Grid::*)(RValue*, double, double, double) const;
using RectangleSearch = void (CDS_Grid::*)(RValue*, int32_t, int32_t, int32_t, int32_t, const RValue&) const;
using DiskSearch = void (CDS_Grid::*)(RValue*, double, double, double, const RValue&) const;

void QueryRectangle(RValue* result, RValue* args, RectangleQuery query)
{
    const int32_t id = QXGI32(args, 0);
    const Rectangle rect(args);
    if (CDS_Grid* grid = GridOf(id)) (grid->*query)(result, rect.x1, rect.y1, rect.x2, rect.y2);
}

void QueryDisk(RValue* result, RValue* args, DiskQuery query)
{
    const int32_t id = QXGI32(args, 0);
    const Disk disk(args);
    if (CDS_Grid* grid = GridOf(id)) (grid->*query)(result, disk.xm, disk.ym, disk.r);
}

void SearchRectangle(RValue* result, RValue* args, RectangleSearch search)
{
    const int32_t id = QXGI32(args, 0);
    const Rectangle rect(args);
    if (CDS_Grid* grid = GridOf(id)) (grid->*search)(result, rect.x1, rect.y1, rect.x2, rect.y2, args[5]);
}

void SearchDisk(RValue* result, RValue* args, DiskSearch search)
{
    const int32_t id = QXGI32(args, 0);
    const Disk disk(args);
    if (CDS_Grid* grid = GridOf(id)) (grid->*search)(result, disk.xm, disk.ym, disk.r, args[4]);
}

GRID_BUILTIN(ds_grid_get_sum) { QueryRectangle(result, args, &CDS_Grid::GetSum); }
GRID_BUILTIN(ds_grid_get_max) { QueryRectangle(result, args, &CDS_Grid::GetMax); }
GRID_BUILTIN(ds_grid_get_min) { QueryRectangle(result, args, &CDS_Grid::GetMin); }
GRID_BUILTIN(ds_grid_get_mean) { QueryRectangle(result, args, &CDS_Grid::GetMean); }
GRID_BUILTIN(ds_grid_get_disk_sum) { QueryDisk(result, args, &CDS_Grid::GetDiskSum); }
GRID_BUILTIN(ds_grid_get_disk_max) { QueryDisk(result, args, &CDS_Grid::GetDiskMax); }
GRID_BUILTIN(ds_grid_get_disk_min) { QueryDisk(result, args, &CDS_Grid::GetDiskMin); }
GRID_BUILTIN(ds_grid_get_disk_mean) { QueryDisk(result, args, &CDS_Grid::GetDiskMean); }
GRID_BUILTIN(ds_grid_value_exists) { SearchRectangle(result, args, &CDS_Grid::ValueExists); }
GRID_BUILTIN(ds_grid_value_x) { SearchRectangle(result, args, &CDS_Grid::ValueX); }
GRID_BUILTIN(ds_grid_value_y) { SearchRectangle(result, args, &CDS_Grid::ValueY); }
GRID_BUILTIN(ds_grid_value_disk_exists) { SearchDisk(result, args, &CDS_Grid::ValueDiskExists); }
GRID_BUILTIN(ds_grid_value_disk_x) { SearchDisk(result, args, &CDS_Grid::ValueDiskX); }
GRID_BUILTIN(ds_grid_value_disk_y) { SearchDisk(result, args, &CDS_Grid::ValueDiskY); }

GRID_BUILTIN(ds_grid_shuffle)
{
    if (CDS_Grid* grid = GridOf(QXGI32(args, 0))) grid->Shuffle();
}

GRID_BUILTIN(ds_grid_write)
{
    CDS_Grid* grid = GridOf(QXGI32(args, 0));
    if (!grid) return;
    char* text = grid->WriteText(nullptr);
    RValue_SetString(result, text);
    MemoryManager::Free(text);
}

GRID_BUILTIN(ds_grid_read)
{
    const int32_t id = QXGI32(args, 0);
    const char* text = QXGS(args, 1);
    const bool legacy = argc == 3 && QXGI32(args, 2) > 0;
    if (CDS_Grid* grid = GridOf(id)) grid->ReadText(text, legacy);
}

GRID_BUILTIN(ds_grid_sort)
{
    const int32_t id = QXGI32(args, 0);
    const int32_t column = QXGI32(args, 1);
    const bool ascending = QXGB(args, 2);
    if (CDS_Grid* grid = GridOf(id)) grid->Sort(column, ascending ? 1 : -1);
}

#undef GRID_BUILTIN

constexpr BuiltinTableRow kRows[] = {
    {"ds_grid_create", F_ds_grid_create, 2},
    {"ds_grid_destroy", F_ds_grid_destroy, 1},
    {"ds_grid_copy", F_ds_grid_copy, 2},
    {"ds_grid_resize", F_ds_grid_resize, 3},
    {"ds_grid_width", F_ds_grid_width, 1},
    {"ds_grid_height", F_ds_grid_height, 1},
    {"ds_grid_clear", F_ds_grid_clear, 2},
    {"ds_grid_set", F_ds_grid_set, 4},
    {"ds_grid_set_pre", F_ds_grid_set_pre, 4},
    {"ds_grid_set_post", F_ds_grid_set_post, 4},
    {"ds_grid_add", F_ds_grid_add, 4},
    {"ds_grid_multiply", F_ds_grid_multiply, 4},
    {"ds_grid_set_region", F_ds_grid_set_region, 6},
    {"ds_grid_add_region", F_ds_grid_add_region, 6},
    {"ds_grid_multiply_region", F_ds_grid_multiply_region, 6},
    {"ds_grid_set_disk", F_ds_grid_set_disk, 5},
    {"ds_grid_add_disk", F_ds_grid_add_disk, 5},
    {"ds_grid_multiply_disk", F_ds_grid_multiply_disk, 5},
    {"ds_grid_set_grid_region", F_ds_grid_set_grid_region, 8},
    {"ds_grid_add_grid_region", F_ds_grid_add_grid_region, 8},
    {"ds_grid_multiply_grid_region", F_ds_grid_multiply_grid_region, 8},
    {"ds_grid_get", F_ds_grid_get, 3},
    {"ds_grid_get_sum", F_ds_grid_get_sum, 5},
    {"ds_grid_get_max", F_ds_grid_get_max, 5},
    {"ds_grid_get_min", F_ds_grid_get_min, 5},
    {"ds_grid_get_mean", F_ds_grid_get_mean, 5},
    {"ds_grid_get_disk_sum", F_ds_grid_get_disk_sum, 4},
    {"ds_grid_get_disk_max", F_ds_grid_get_disk_max, 4},
    {"ds_grid_get_disk_min", F_ds_grid_get_disk_min, 4},
    {"ds_grid_get_disk_mean", F_ds_grid_get_disk_mean, 4},
    {"ds_grid_value_exists", F_ds_grid_value_exists, 6},
    {"ds_grid_value_x", F_ds_grid_value_x, 6},
    {"ds_grid_value_y", F_ds_grid_value_y, 6},
    {"ds_grid_value_disk_exists", F_ds_grid_value_disk_exists, 5},
    {"ds_grid_value_disk_x", F_ds_grid_value_disk_x, 5},
    {"ds_grid_value_disk_y", F_ds_grid_value_disk_y, 5},
    {"ds_grid_shuffle", F_ds_grid_shuffle, 1},
    {"ds_grid_write", F_ds_grid_write, 1},
    {"ds_grid_read", F_ds_grid_read, 2},
    {"ds_grid_sort", F_ds_grid_sort, 3},
};
static_assert(sizeof(kRows) / sizeof(kRows[0]) == 40);

} // namespace

std::span<const BuiltinTableRow> DS_GridRows()
{
    return kRows;
}

void DS_SetReleaseMode(bool checking)
{
    g_DSGridChecking = checking;
    Function_Replace("ds_grid_set", checking ? F_ds_grid_set : F_ds_grid_set_unchecked);
    Function_Replace("ds_grid_get", checking ? F_ds_grid_get : F_ds_grid_get_unchecked);
}

RValue* Direct_ds_grid_get(RValue* result, int32_t id, int32_t x, int32_t y)
{
    // Undefined first, so a raised bad id leaves no stale value behind.
    RValue_Release(result);
    CDS_Grid* grid = g_DSGridChecking ? CheckedCell(id, x, y, "reading") : TrustedGrid(id, x, y);
    if (grid) CopyCell(result, *grid->Cell(x, y));
    return result;
}

void Direct_ds_grid_set(int32_t id, int32_t x, int32_t y, const RValue& value)
{
    CDS_Grid* grid = g_DSGridChecking ? CheckedCell(id, x, y, "writing") : TrustedGrid(id, x, y);
    if (grid) grid->SetCell(x, y, value);
}
