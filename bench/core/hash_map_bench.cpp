#include "engine/core/hash_map.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// User variable ids, as property maps hold them.
int32_t VarId(int i) { return 100000 + i; }

void BM_PropertyMapFindHit(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CHashMap<int32_t, int32_t> map(8);
    for (int i = 0; i < n; ++i) map.Insert(VarId(i), i);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.Find(VarId(i)));
        if (++i == n) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PropertyMapFindHit)->Arg(4)->Arg(32)->Arg(1024)->Arg(65536);

void BM_PropertyMapFindMiss(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CHashMap<int32_t, int32_t> map(8);
    for (int i = 0; i < n; ++i) map.Insert(VarId(i), i);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.Find(VarId(n + i)));
        if (++i == n) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PropertyMapFindMiss)->Arg(4)->Arg(32)->Arg(1024)->Arg(65536);

// Baseline for the lookup figures above.
void BM_UnorderedMapFindHit(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::unordered_map<int32_t, int32_t> map;
    for (int i = 0; i < n; ++i) map.emplace(VarId(i), i);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(VarId(i)));
        if (++i == n) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnorderedMapFindHit)->Arg(4)->Arg(32)->Arg(1024)->Arg(65536);

// A fresh map of capacity 8 filled with n keys, growing on the way.
void BM_PropertyMapInsert(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        CHashMap<int32_t, int32_t> map(8);
        for (int i = 0; i < n; ++i) map.Insert(VarId(i), i);
        benchmark::DoNotOptimize(map.entries);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PropertyMapInsert)->Arg(4)->Arg(32)->Arg(1024)->Arg(65536);

// Steady state of a remembered set: one object leaves, another arrives.
void BM_ObjectSetRemoveInsert(benchmark::State& state)
{
    struct alignas(64) Obj {
        char pad[64];
    };
    const int n = static_cast<int>(state.range(0));
    std::vector<Obj> objects(2 * static_cast<size_t>(n));
    CHashMap<Obj*, Obj*> set(16);
    for (int i = 0; i < n; ++i) set.Insert(&objects[i], &objects[i]);
    int out = 0, in = n;
    for (auto _ : state) {
        set.Remove(&objects[out]);
        set.Insert(&objects[in], &objects[in]);
        out = out + 1 == 2 * n ? 0 : out + 1;
        in = in + 1 == 2 * n ? 0 : in + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ObjectSetRemoveInsert)->Arg(32)->Arg(1024)->Arg(65536);

void BM_TextMapFindHit(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<std::string> names(n), probes(n);
    CStringHashMap map(8);
    for (int i = 0; i < n; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "variable_name_%d", i);
        names[i] = text;
        probes[i] = text; // another copy: lookups compare content
    }
    for (int i = 0; i < n; ++i) map.Insert(names[i].c_str(), i);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.Find(probes[i].c_str()));
        if (++i == n) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextMapFindHit)->Arg(500)->Arg(8192);

} // namespace
