// Array.prototype.sort with the default (text) order on 10^5 numbers, once
// random and once all equal: the merge sort of a snapshot, with each
// element's text made once per sort.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/core/rvalue.h"
#include "engine/object/array_iteration.h"
#include "engine/object/array_objects.h"
#include "engine/object/js_prototypes.h"
#include "engine/object/object_base.h"

namespace {

constexpr int32_t kCount = 100000;

void SortNumbers(benchmark::State& state, bool equal)
{
    JS_InitPrototypes();
    RValue array;
    JS_CreateArray(&array, kCount);
    QXObjectBase* store = Array_GetStore(array.pObj);
    std::mt19937 random(46);
    std::uniform_real_distribution<double> number(0, 1e6);
    for (auto _ : state) {
        state.PauseTiming();
        for (int32_t i = 0; i < kCount; ++i) {
            RValue value;
            RValue_SetReal(&value, equal ? 7.0 : number(random));
            JS_ArrayStoreElement(store, i, value);
        }
        state.ResumeTiming();
        RValue result;
        F_JS_Array_sort(&result, reinterpret_cast<CInstance*>(array.pObj), nullptr, 0, nullptr);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_ArraySortRandom(benchmark::State& state) { SortNumbers(state, false); }
void BM_ArraySortEqual(benchmark::State& state) { SortNumbers(state, true); }

} // namespace

BENCHMARK(BM_ArraySortRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArraySortEqual)->Unit(benchmark::kMillisecond);
