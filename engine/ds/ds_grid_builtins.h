// The ds_grid_* built-ins and the direct cell accessors of compiled code:
// the script layer over CDS_Grid. Each converts every argument first, then
// finds the grid by id (a bad or free id raises "Data structure with index
// does not exist." and the built-in stops with the result set so far) and
// calls one grid operation. A bad cell in the checking accessors is one
// console line, never a runtime error. The non-checking forms (release
// mode) keep one unsigned test of id and cell and otherwise store nothing
// and answer undefined, silently. No lock; main thread only.
#pragma once

#include <cstdint>
#include <span>

struct BuiltinTableRow;
struct RValue;

// The 40 grid rows in registration order, "ds_grid_set" and "ds_grid_get"
// with their checking routines.
std::span<const BuiltinTableRow> DS_GridRows();

// checking true: "ds_grid_set" and "ds_grid_get" get their checking
// routines; false: the non-checking ones. Stores the checking flag.
void DS_SetReleaseMode(bool checking);

// grid[# x, y]: result becomes a copy of the cell (undefined when refused);
// returns result.
RValue* Direct_ds_grid_get(RValue* result, int32_t id, int32_t x, int32_t y);
// grid[# x, y] = value.
void Direct_ds_grid_set(int32_t id, int32_t x, int32_t y, const RValue& value);
