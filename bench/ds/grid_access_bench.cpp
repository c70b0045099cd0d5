// The direct grid accessors of compiled code over a 64 x 64 grid of reals,
// with the checking flag on and off, against copying an RValue out of a
// std::vector<RValue> of the same size: time per cell access.
#include "engine/ds/ds_grid_builtins.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/rvalue.h"
#include "engine/ds/ds_grid.h"
#include "engine/ds/ds_tables.h"

namespace {

constexpr int32_t kSide = 64;

int32_t FilledGrid()
{
    const int32_t id = DS_CreateGrid(kSide, kSide);
    CDS_Grid* grid = g_DSGrids.slots[id];
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) grid->SetCell(x, y, RValue(x + y));
    }
    return id;
}

void DirectGet(benchmark::State& state)
{
    DS_SetReleaseMode(state.range(0) != 0);
    const int32_t id = FilledGrid();
    RValue out;
    for (auto _ : state) {
        for (int32_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x) benchmark::DoNotOptimize(Direct_ds_grid_get(&out, id, x, y)->val);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
    DS_SetReleaseMode(true);
    DS_FreeAll();
}

void DirectSet(benchmark::State& state)
{
    DS_SetReleaseMode(state.range(0) != 0);
    const int32_t id = FilledGrid();
    const RValue value(7);
    for (auto _ : state) {
        for (int32_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x) Direct_ds_grid_set(id, x, y, value);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
    DS_SetReleaseMode(true);
    DS_FreeAll();
}

void VectorCopy(benchmark::State& state)
{
    std::vector<RValue> cells(size_t(kSide) * kSide);
    for (int32_t i = 0; i < kSide * kSide; ++i) cells[size_t(i)] = RValue(i);
    RValue out;
    for (auto _ : state) {
        for (int32_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x) {
                out = cells[size_t(x + y * kSide)];
                benchmark::DoNotOptimize(out.val);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

} // namespace

// Argument: 1 checking on, 0 checking off (release mode).
BENCHMARK(DirectGet)->Arg(1)->Arg(0);
BENCHMARK(DirectSet)->Arg(1)->Arg(0);
BENCHMARK(VectorCopy);
