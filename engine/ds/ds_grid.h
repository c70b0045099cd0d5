// CDS_Grid: the script-visible two-dimensional array of values. Cells are
// width x height RValues in one memory-manager block, row by row (cell (x, y)
// is slot x + y * width); a grid whose width or height is not positive keeps
// the stored numbers but has no cells, and every operation finds nothing in
// it. Sizes are computed in 64 bits and refused above DS_GRID_MAX_CELLS with
// the grid left as it was. Rectangles clip to the grid with corners in either
// order; disks take the cells within r of the centre; scans run x outer, y
// inner. Every store runs between push and pop of the grid's DS_GCProxy
// (made when a value needs one). The grid table owns the grids. Main thread.
#pragma once

#include <cstdint>

#include "engine/core/rvalue.h"
#include "engine/ds/ds_proxy.h"

constexpr int64_t DS_GRID_MAX_CELLS = 16777216;

// Operation numbers of DS_ApplyCellOp.
enum DS_CellOp : int32_t {
    DS_CELL_SET = 1,
    DS_CELL_ADD = 2,
    DS_CELL_MULTIPLY = 3,
};

// The checking flag: true while release mode is off. The grid built-ins'
// table entries, the direct accessors and the min/max warnings read it.
extern bool g_DSGridChecking;

// True when width x height (in 64 bits) is at most DS_GRID_MAX_CELLS; else
// raises "<name>() - grid size W x H is above the limit of 16777216 cells"
// (name: the running built-in, else fallback) and answers false.
bool DS_GridSizeAllowed(int64_t width, int64_t height, const char* fallbackName);

// op 1 set, 2 add, 3 multiply onto cell; any other number does nothing. The
// caller has pushed the grid's proxy. Add joins two strings, sets the real
// sum of two non-string non-object values, and stores the value otherwise;
// multiply leaves a string cell or value alone. Conversions may raise.
void DS_ApplyCellOp(int32_t op, RValue* cell, const RValue& value);

class CDS_Grid {
public:
    // DS_Grid::DS_Grid: SetSize (width, height) without a proxy. A size
    // above the limit raises and gives a 0 x 0 grid.
    CDS_Grid(int32_t width, int32_t height);
    ~CDS_Grid();
    CDS_Grid(const CDS_Grid&) = delete;
    CDS_Grid& operator=(const CDS_Grid&) = delete;

    // Releases every cell; a non-positive side frees the cells and stores
    // the numbers; else every cell becomes the real 0. False (and nothing
    // changed) above the limit.
    bool SetSize(int32_t width, int32_t height);
    // 0 x 0, proxy detached.
    void Destroy();
    // A new block of the new size (real 0) keeping the cells both sizes
    // share. False (and nothing changed) above the limit.
    bool Resize(int32_t width, int32_t height);
    // Size and counted copies of the source's cells (a proxy when it has one).
    void Assign(const CDS_Grid* source);
    void SetAll(const RValue& value);
    // DS_Grid::SetCell: the store of cell (x, y) with the proxy rules; no
    // bounds check.
    void SetCell(int32_t x, int32_t y, const RValue& value);
    // Out of the grid: prints the writing line with id and changes nothing.
    void ApplyAt(int32_t id, int32_t op, int32_t x, int32_t y, const RValue& value);
    void ApplyRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& value);
    void ApplyDisk(int32_t op, double xm, double ym, double r, const RValue& value);
    // The source's rectangle applied onto this grid at (x, y); source may be
    // this grid (the traversal reads each cell before overwriting it).
    void ApplyGridRegion(int32_t op, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         int32_t x, int32_t y);

    // Extremes: result untouched over no cells; a mix of strings and other
    // kinds prints one warning while checking is on.
    void GetMax(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetMin(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetDiskMax(RValue* result, double xm, double ym, double r) const;
    void GetDiskMin(RValue* result, double xm, double ym, double r) const;
    // Mean of the plain reals (whole kind word 0); 0 when none.
    void GetMean(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetDiskMean(RValue* result, double xm, double ym, double r) const;
    // Every cell converted as a number argument is (a string raises).
    void GetSum(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    // The plain reals only.
    void GetDiskSum(RValue* result, double xm, double ym, double r) const;
    // The first cell equal to value: exists 1 or 0; x / y of it, or -1.
    void ValueExists(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& value) const;
    void ValueX(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& value) const;
    void ValueY(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& value) const;
    void ValueDiskExists(RValue* result, double xm, double ym, double r, const RValue& value) const;
    void ValueDiskX(RValue* result, double xm, double ym, double r, const RValue& value) const;
    void ValueDiskY(RValue* result, double xm, double ym, double r, const RValue& value) const;

    // Rows ordered by the cells of column (direction +1 ascending, -1
    // descending), stably; nothing for a column outside the grid.
    void Sort(int32_t column, int32_t direction);
    // 8 * width * height exchanges of two cells drawn with Random_Mod.
    void Shuffle();

    // Text form (ds_text.h); ReadText refuses a bad text or an oversized
    // grid and then leaves the grid as it was.
    char* WriteText(char** text) const;
    bool ReadText(const char* text, bool legacy);

    bool HasCells() const { return cells != nullptr; }
    bool Contains(int32_t x, int32_t y) const
    {
        return cells && uint32_t(x) < uint32_t(width) && uint32_t(y) < uint32_t(height);
    }
    RValue* Cell(int32_t x, int32_t y) { return &cells[x + int64_t(y) * width]; }
    const RValue* Cell(int32_t x, int32_t y) const { return &cells[x + int64_t(y) * width]; }

    static void VisitValues(const void* grid, void (*visit)(const RValue& value));

    RValue* cells = nullptr; // null when width or height is not positive
    int32_t width = 0;
    int32_t height = 0;
    DS_GCProxy* proxy = nullptr;

private:
    void ReleaseCells();
    void Store(RValue* slot, const RValue& value);
    void ProxyFor(const RValue& value);
};

// DS_Grid::SetCellString: nothing for a null grid or text or a cell outside
// the grid; else the cell becomes a new string holding a copy of text.
void DS_GridSetCellString(CDS_Grid* grid, int32_t x, int32_t y, const char* text);
