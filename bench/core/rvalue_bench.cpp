#include "engine/core/bucket.h"
#include "engine/core/memory_manager.h"
#include "engine/core/rvalue.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_RValueCopyReal(benchmark::State& state)
{
    RValue src(42);
    for (auto _ : state) {
        RValue copy(src);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_RValueCopyReal);

// Copy and destruction of a string value: one increment, one locked decrement.
void BM_RValueCopyString(benchmark::State& state)
{
    RValue src;
    RValue_NewString(&src, "a shared text");
    for (auto _ : state) {
        RValue copy(src);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_RValueCopyString);

void BM_RValueAssignStringOverString(benchmark::State& state)
{
    RValue a, b;
    RValue_NewString(&a, "first");
    RValue_NewString(&b, "second");
    RValue target = a;
    for (auto _ : state) {
        target = b;
        target = a;
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(BM_RValueAssignStringOverString);

// A new string and its release: record and text from the pools.
void BM_RValueNewStringAndRelease(benchmark::State& state)
{
    MemoryManager::EnablePools();
    RValue v;
    for (auto _ : state) {
        RValue_NewString(&v, "temporary text");
        RValue_Release(&v);
    }
}
BENCHMARK(BM_RValueNewStringAndRelease);

void BM_MemoryManagerAllocFree(benchmark::State& state)
{
    MemoryManager::EnablePools();
    size_t size = size_t(state.range(0));
    for (auto _ : state) {
        void* p = MemoryManager::Alloc(size, __FILE__, __LINE__, false);
        benchmark::DoNotOptimize(p);
        MemoryManager::Free(p);
    }
}
BENCHMARK(BM_MemoryManagerAllocFree)->Arg(16)->Arg(64)->Arg(512)->Arg(1000)->Arg(16384);

// 1000 live blocks at once, freed in allocation order: exercises the free
// lists and the page-table search rather than one hot block.
void BM_MemoryManagerAllocFreeBatch(benchmark::State& state)
{
    MemoryManager::EnablePools();
    std::vector<void*> blocks(1000);
    for (auto _ : state) {
        for (void*& p : blocks) p = MemoryManager::Alloc(48, __FILE__, __LINE__, false);
        for (void* p : blocks) MemoryManager::Free(p);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(blocks.size()));
}
BENCHMARK(BM_MemoryManagerAllocFreeBatch);

void BM_CBucketUnregisteredAllocFree(benchmark::State& state)
{
    static CBucket<16, 0x100000, false> cells;
    for (auto _ : state) {
        void* p = cells.Alloc(false);
        benchmark::DoNotOptimize(p);
        cells.FreeBlock(p);
    }
}
BENCHMARK(BM_CBucketUnregisteredAllocFree);

} // namespace
