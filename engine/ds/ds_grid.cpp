#include "engine/ds/ds_grid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/console.h"
#include "engine/core/conversions.h"
#include "engine/core/error.h"
#include "engine/core/memory_manager.h"
#include "engine/core/random.h"
#include "engine/ds/ds_text.h"
#include "engine/ds/ds_value.h"

bool g_DSGridChecking = true;

namespace {

// A clipped rectangle of cells; empty when xs > xe or ys > ye.
struct CellBox {
    int32_t xs;
    int32_t xe;
    int32_t ys;
    int32_t ye;
};

CellBox RectangleBox(const CDS_Grid& grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (!grid.HasCells()) return {0, -1, 0, -1};
    return {std::max(0, std::min(x1, x2)), std::min(grid.width - 1, std::max(x1, x2)), std::max(0, std::min(y1, y2)),
            std::min(grid.height - 1, std::max(y1, y2))};
}

// The bounding box of a disk, clipped; a NaN or huge centre gives no cells.
CellBox DiskBox(const CDS_Grid& grid, double xm, double ym, double r)
{
    if (!grid.HasCells()) return {0, -1, 0, -1};
    const double xs = std::max(0.0, std::floor(xm - r));
    const double xe = std::min(double(grid.width - 1), std::ceil(xm + r));
    const double ys = std::max(0.0, std::floor(ym - r));
    const double ye = std::min(double(grid.height - 1), std::ceil(ym + r));
    if (!(xs <= xe) || !(ys <= ye)) return {0, -1, 0, -1};
    return {int32_t(xs), int32_t(xe), int32_t(ys), int32_t(ye)};
}

// Calls visit (x, y) over the rectangle, x outer, y inner; visit answers
// false to stop the scan.
template <class Visit>
void ScanRectangle(const CDS_Grid& grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2, Visit visit)
{
    const CellBox box = RectangleBox(grid, x1, y1, x2, y2);
    for (int32_t x = box.xs; x <= box.xe; ++x) {
        for (int32_t y = box.ys; y <= box.ye; ++y) {
            if (!visit(x, y)) return;
        }
    }
}

template <class Visit>
void ScanDisk(const CDS_Grid& grid, double xm, double ym, double r, Visit visit)
{
    const CellBox box = DiskBox(grid, xm, ym, r);
    for (int32_t x = box.xs; x <= box.xe; ++x) {
        for (int32_t y = box.ys; y <= box.ye; ++y) {
            const double dx = x - xm;
            const double dy = y - ym;
            if (dx * dx + dy * dy <= r * r && !visit(x, y)) return;
        }
    }
}

// The real of a value for add and multiply: a real as it is, else the
// conversion (which raises for what is no number).
double AsReal(const RValue& value)
{
    return value.Kind() == VALUE_REAL ? value.val : RValue_ToReal(value);
}

const char* TextOf(const RValue& value)
{
    return value.pRefString && value.pRefString->text ? value.pRefString->text : "";
}

bool IsString(const RValue& value)
{
    return value.kind == VALUE_STRING;
}

// Extremes over a scan. sign +1 keeps the greatest, -1 the least.
class Extreme {
public:
    Extreme(const CDS_Grid& grid, int32_t sign) : grid(grid), sign(sign) {}
    bool operator()(int32_t x, int32_t y)
    {
        const RValue* q = grid.Cell(x, y);
        if (!best) {
            best = q;
            return true;
        }
        if (g_DSGridChecking && IsString(*best) != IsString(*q)) mixed = true;
        const int32_t c = DS_Compare(*best, *q);
        if ((sign > 0 && c < 0) || (sign < 0 && c > 0)) best = q;
        return true;
    }
    void Finish(RValue* result, const char* name) const
    {
        if (!best) return;
        if (mixed) {
            g_OutputConsole.Output("Warning:: %s called on grid with mix of strings and numerical values\n", name);
        }
        RValue_Release(result);
        RValue::CopyConstruct(result, best);
    }

private:
    const CDS_Grid& grid;
    int32_t sign;
    const RValue* best = nullptr;
    bool mixed = false;
};

// Mean and sum of the plain reals (whole kind word 0).
struct PlainReals {
    const CDS_Grid& grid;
    double sum = 0.0;
    int64_t n = 0;
    bool operator()(int32_t x, int32_t y)
    {
        const RValue* cell = grid.Cell(x, y);
        if (cell->kind == VALUE_REAL) {
            sum += cell->val;
            ++n;
        }
        return true;
    }
};

// The first cell equal to value.
struct FirstMatch {
    const CDS_Grid& grid;
    const RValue& value;
    int32_t x = -1;
    int32_t y = -1;
    bool operator()(int32_t cx, int32_t cy)
    {
        if (DS_Compare(*grid.Cell(cx, cy), value) != 0) return true;
        x = cx;
        y = cy;
        return false;
    }
};

enum class MatchAnswer { Exists, X, Y };

void Answer(RValue* result, const FirstMatch& match, MatchAnswer answer)
{
    switch (answer) {
    case MatchAnswer::Exists: RValue_SetReal(result, match.x >= 0 ? 1.0 : 0.0); break;
    case MatchAnswer::X: RValue_SetReal(result, match.x); break;
    case MatchAnswer::Y: RValue_SetReal(result, match.y); break;
    }
}

void AnswerRectangle(const CDS_Grid& grid, RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     const RValue& value, MatchAnswer answer)
{
    FirstMatch match{grid, value};
    ScanRectangle(grid, x1, y1, x2, y2, [&](int32_t x, int32_t y) { return match(x, y); });
    Answer(result, match, answer);
}

void AnswerDisk(const CDS_Grid& grid, RValue* result, double xm, double ym, double r, const RValue& value,
                MatchAnswer answer)
{
    FirstMatch match{grid, value};
    ScanDisk(grid, xm, ym, r, [&](int32_t x, int32_t y) { return match(x, y); });
    Answer(result, match, answer);
}

RValue* NewCells(int64_t n)
{
    // Zeroed slots are the real 0.
    return static_cast<RValue*>(MemoryManager::Alloc(size_t(n) * sizeof(RValue), __FILE__, __LINE__, true));
}

} // namespace

bool DS_GridSizeAllowed(int64_t width, int64_t height, const char* fallbackName)
{
    if (width <= 0 || height <= 0 || width * height <= DS_GRID_MAX_CELLS) return true;
    const char* name = g_CurrentBuiltinName ? g_CurrentBuiltinName : fallbackName;
    Error_Raise("%s() - grid size %lld x %lld is above the limit of %lld cells", name, static_cast<long long>(width),
                static_cast<long long>(height), static_cast<long long>(DS_GRID_MAX_CELLS));
    return false;
}

void DS_ApplyCellOp(int32_t op, RValue* cell, const RValue& value)
{
    switch (op) {
    case DS_CELL_SET: DS_StoreValue(cell, value); return;
    case DS_CELL_ADD:
        if (IsString(*cell) && IsString(value)) {
            const std::string joined = std::string(TextOf(*cell)) + TextOf(value);
            RValue_SetString(cell, joined.c_str());
        } else if (cell->Kind() != VALUE_OBJECT && value.Kind() != VALUE_OBJECT && !IsString(*cell) &&
                   !IsString(value)) {
            const double sum = AsReal(value) + AsReal(*cell);
            RValue_SetReal(cell, sum);
        } else {
            DS_StoreValue(cell, value);
        }
        return;
    case DS_CELL_MULTIPLY:
        if (IsString(*cell) || IsString(value)) return;
        {
            const double product = AsReal(value) * AsReal(*cell);
            RValue_SetReal(cell, product);
        }
        return;
    default: return;
    }
}

CDS_Grid::CDS_Grid(int32_t w, int32_t h)
{
    SetSize(w, h);
}

CDS_Grid::~CDS_Grid()
{
    ReleaseCells();
    DS_DetachProxy(&proxy);
}

void CDS_Grid::ReleaseCells()
{
    if (cells) {
        const int64_t n = int64_t(width) * height;
        for (int64_t i = 0; i < n; ++i) RValue_Release(&cells[i]);
        MemoryManager::Free(cells);
        cells = nullptr;
    }
}

bool CDS_Grid::SetSize(int32_t w, int32_t h)
{
    if (!DS_GridSizeAllowed(w, h, "CDS_Grid::SetSize")) return false;
    ReleaseCells();
    width = w;
    height = h;
    if (w > 0 && h > 0) cells = NewCells(int64_t(w) * h);
    return true;
}

void CDS_Grid::Destroy()
{
    SetSize(0, 0);
    DS_DetachProxy(&proxy);
}

bool CDS_Grid::Resize(int32_t w, int32_t h)
{
    if (!DS_GridSizeAllowed(w, h, "CDS_Grid::Resize")) return false;
    RValue* old = cells;
    const int32_t oldWidth = width;
    const int32_t oldHeight = height;
    cells = w > 0 && h > 0 ? NewCells(int64_t(w) * h) : nullptr;
    width = w;
    height = h;
    if (old) {
        const int32_t keepX = cells ? std::min(oldWidth, w) : 0;
        const int32_t keepY = cells ? std::min(oldHeight, h) : 0;
        {
            DS_ProxyScope scope(proxy);
            for (int32_t x = 0; x < keepX; ++x) {
                for (int32_t y = 0; y < keepY; ++y) DS_StoreValue(Cell(x, y), old[x + int64_t(y) * oldWidth]);
            }
        }
        const int64_t n = int64_t(oldWidth) * oldHeight;
        for (int64_t i = 0; i < n; ++i) RValue_Release(&old[i]);
        MemoryManager::Free(old);
    }
    return true;
}

void CDS_Grid::Assign(const CDS_Grid* source)
{
    if (source == this) return;
    if (!SetSize(source->width, source->height)) return;
    if (source->proxy) DS_EnsureProxy(&proxy, DS_TYPE_GRID, this, VisitValues);
    if (!cells) return;
    DS_ProxyScope scope(proxy);
    const int64_t n = int64_t(width) * height;
    for (int64_t i = 0; i < n; ++i) DS_StoreValue(&cells[i], source->cells[i]);
}

void CDS_Grid::ProxyFor(const RValue& value)
{
    if (DS_KindNeedsProxy(value.kind)) DS_EnsureProxy(&proxy, DS_TYPE_GRID, this, VisitValues);
}

void CDS_Grid::Store(RValue* slot, const RValue& value)
{
    DS_StoreWithProxy(&proxy, DS_TYPE_GRID, this, VisitValues, slot, value);
}

void CDS_Grid::SetAll(const RValue& value)
{
    ProxyFor(value);
    if (!cells) return;
    DS_ProxyScope scope(proxy);
    const int64_t n = int64_t(width) * height;
    for (int64_t i = 0; i < n; ++i) DS_StoreValue(&cells[i], value);
}

void CDS_Grid::SetCell(int32_t x, int32_t y, const RValue& value)
{
    Store(Cell(x, y), value);
}

void CDS_Grid::ApplyAt(int32_t id, int32_t op, int32_t x, int32_t y, const RValue& value)
{
    if (!Contains(x, y)) {
        g_OutputConsole.Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", id, x, y, width,
                               height);
        return;
    }
    ProxyFor(value);
    DS_ProxyScope scope(proxy);
    DS_ApplyCellOp(op, Cell(x, y), value);
}

void CDS_Grid::ApplyRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& value)
{
    ProxyFor(value);
    DS_ProxyScope scope(proxy);
    ScanRectangle(*this, x1, y1, x2, y2, [&](int32_t x, int32_t y) {
        DS_ApplyCellOp(op, Cell(x, y), value);
        return true;
    });
}

void CDS_Grid::ApplyDisk(int32_t op, double xm, double ym, double r, const RValue& value)
{
    ProxyFor(value);
    DS_ProxyScope scope(proxy);
    ScanDisk(*this, xm, ym, r, [&](int32_t x, int32_t y) {
        DS_ApplyCellOp(op, Cell(x, y), value);
        return true;
    });
}

void CDS_Grid::ApplyGridRegion(int32_t op, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               int32_t x, int32_t y)
{
    if (!cells || !source->cells) return;
    // 64-bit so that far-off targets cannot overflow the offsets.
    int64_t xs = std::max(0, std::min(x1, x2));
    int64_t xe = std::min(source->width - 1, std::max(x1, x2));
    int64_t ys = std::max(0, std::min(y1, y2));
    int64_t ye = std::min(source->height - 1, std::max(y1, y2));
    int64_t tx = x;
    int64_t ty = y;
    if (tx < 0) {
        xs -= tx;
        tx = 0;
    }
    if (ty < 0) {
        ys -= ty;
        ty = 0;
    }
    if (xe - xs + tx > width - 1) xe = xs + width - tx - 1;
    if (ye - ys + ty > height - 1) ye = ys + height - ty - 1;
    if (xs > xe || ys > ye) return;
    if (source->proxy) DS_EnsureProxy(&proxy, DS_TYPE_GRID, this, VisitValues);
    DS_ProxyScope scope(proxy);
    // Descending where the target lies right of / below the source, so an
    // overlapping copy onto the same grid reads every cell before writing it.
    const int64_t stepX = xs < tx ? -1 : 1;
    const int64_t stepY = ys < ty ? -1 : 1;
    for (int64_t sx = stepX > 0 ? xs : xe; sx >= xs && sx <= xe; sx += stepX) {
        for (int64_t sy = stepY > 0 ? ys : ye; sy >= ys && sy <= ye; sy += stepY) {
            const int64_t dx = sx + tx - xs;
            const int64_t dy = sy + ty - ys;
            if (dx < 0 || dx >= width || dy < 0 || dy >= height) continue;
            if (sx < 0 || sx >= source->width || sy < 0 || sy >= source->height) continue;
            DS_ApplyCellOp(op, Cell(int32_t(dx), int32_t(dy)), *source->Cell(int32_t(sx), int32_t(sy)));
        }
    }
}

void CDS_Grid::GetMax(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    Extreme e(*this, 1);
    ScanRectangle(*this, x1, y1, x2, y2, [&](int32_t x, int32_t y) { return e(x, y); });
    e.Finish(result, "ds_grid_get_max");
}

void CDS_Grid::GetMin(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    Extreme e(*this, -1);
    ScanRectangle(*this, x1, y1, x2, y2, [&](int32_t x, int32_t y) { return e(x, y); });
    e.Finish(result, "ds_grid_get_min");
}

void CDS_Grid::GetDiskMax(RValue* result, double xm, double ym, double r) const
{
    Extreme e(*this, 1);
    ScanDisk(*this, xm, ym, r, [&](int32_t x, int32_t y) { return e(x, y); });
    e.Finish(result, "ds_grid_get_disk_max");
}

void CDS_Grid::GetDiskMin(RValue* result, double xm, double ym, double r) const
{
    Extreme e(*this, -1);
    ScanDisk(*this, xm, ym, r, [&](int32_t x, int32_t y) { return e(x, y); });
    e.Finish(result, "ds_grid_get_disk_min");
}

void CDS_Grid::GetMean(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    PlainReals reals{*this};
    ScanRectangle(*this, x1, y1, x2, y2, [&](int32_t x, int32_t y) { return reals(x, y); });
    RValue_SetReal(result, reals.n ? reals.sum / double(reals.n) : 0.0);
}

void CDS_Grid::GetDiskMean(RValue* result, double xm, double ym, double r) const
{
    PlainReals reals{*this};
    ScanDisk(*this, xm, ym, r, [&](int32_t x, int32_t y) { return reals(x, y); });
    RValue_SetReal(result, reals.n ? reals.sum / double(reals.n) : 0.0);
}

void CDS_Grid::GetSum(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    double sum = 0.0;
    ScanRectangle(*this, x1, y1, x2, y2, [&](int32_t x, int32_t y) {
        sum += QXGR(Cell(x, y), 0);
        return true;
    });
    RValue_SetReal(result, sum);
}

void CDS_Grid::GetDiskSum(RValue* result, double xm, double ym, double r) const
{
    PlainReals reals{*this};
    ScanDisk(*this, xm, ym, r, [&](int32_t x, int32_t y) { return reals(x, y); });
    RValue_SetReal(result, reals.sum);
}

void CDS_Grid::ValueExists(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& value) const
{
    AnswerRectangle(*this, result, x1, y1, x2, y2, value, MatchAnswer::Exists);
}

void CDS_Grid::ValueX(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& value) const
{
    AnswerRectangle(*this, result, x1, y1, x2, y2, value, MatchAnswer::X);
}

void CDS_Grid::ValueY(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& value) const
{
    AnswerRectangle(*this, result, x1, y1, x2, y2, value, MatchAnswer::Y);
}

void CDS_Grid::ValueDiskExists(RValue* result, double xm, double ym, double r, const RValue& value) const
{
    AnswerDisk(*this, result, xm, ym, r, value, MatchAnswer::Exists);
}

void CDS_Grid::ValueDiskX(RValue* result, double xm, double ym, double r, const RValue& value) const
{
    AnswerDisk(*this, result, xm, ym, r, value, MatchAnswer::X);
}

void CDS_Grid::ValueDiskY(RValue* result, double xm, double ym, double r, const RValue& value) const
{
    AnswerDisk(*this, result, xm, ym, r, value, MatchAnswer::Y);
}

void CDS_Grid::Sort(int32_t column, int32_t direction)
{
    if (!cells || column < 0 || column >= width) return;
    std::vector<int32_t> order(static_cast<size_t>(height));
    for (int32_t i = 0; i < height; ++i) order[size_t(i)] = i;
    // The comparisons run before any row moves: an error leaves the grid.
    DS_MergeSortIndices(order.data(), height, [&](int32_t a, int32_t b) {
        return DS_Compare(*Cell(column, a), *Cell(column, b)) * direction;
    });
    // Rows move as raw bits: every reference keeps exactly one owner.
    const size_t rowBytes = size_t(width) * sizeof(RValue);
    std::vector<unsigned char> copy(rowBytes * size_t(height));
    std::memcpy(copy.data(), static_cast<const void*>(cells), copy.size());
    for (int32_t i = 0; i < height; ++i) {
        std::memcpy(static_cast<void*>(Cell(0, i)), copy.data() + rowBytes * size_t(order[size_t(i)]), rowBytes);
    }
}

void CDS_Grid::Shuffle()
{
    if (!cells) return;
    const int64_t n = 8 * int64_t(width) * height;
    for (int64_t i = 0; i < n; ++i) {
        const int32_t xa = int32_t(Random_Mod(width));
        const int32_t xb = int32_t(Random_Mod(width));
        const int32_t ya = int32_t(Random_Mod(height));
        const int32_t yb = int32_t(Random_Mod(height));
        if (xa == xb && ya == yb) continue;
        RValue held;
        RValue::CopyConstruct(&held, Cell(xa, ya));
        SetCell(xa, ya, *Cell(xb, yb));
        SetCell(xb, yb, held);
        RValue_Release(&held);
    }
}

char* CDS_Grid::WriteText(char** text) const
{
    char* written = DS_WriteGridText(width, height, cells);
    if (text) *text = written;
    return written;
}

bool CDS_Grid::ReadText(const char* text, bool legacy)
{
    int32_t w = 0;
    int32_t h = 0;
    std::vector<RValue> read;
    bool oversized = false;
    if (!DS_ReadGridText(text, legacy, &w, &h, &read, &oversized)) {
        if (oversized) DS_GridSizeAllowed(w, h, "CDS_Grid::ReadText");
        return false;
    }
    if (!SetSize(w, h)) return false;
    for (int32_t x = 0; cells && x < w; ++x) {
        for (int32_t y = 0; y < h; ++y) SetCell(x, y, read[size_t(x + int64_t(y) * w)]);
    }
    return true;
}

void CDS_Grid::VisitValues(const void* grid, void (*visit)(const RValue& value))
{
    const CDS_Grid* g = static_cast<const CDS_Grid*>(grid);
    if (!g->cells) return;
    const int64_t n = int64_t(g->width) * g->height;
    for (int64_t i = 0; i < n; ++i) visit(g->cells[i]);
}

void DS_GridSetCellString(CDS_Grid* grid, int32_t x, int32_t y, const char* text)
{
    if (!grid || !text || !grid->Contains(x, y)) return;
    RValue value;
    RValue_NewString(&value, text);
    grid->SetCell(x, y, value);
    RValue_Release(&value);
}
