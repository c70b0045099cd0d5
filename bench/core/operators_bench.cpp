#include "engine/core/operators.h"

#include <benchmark/benchmark.h>

namespace {

RValue OfKind(uint32_t kind, double real)
{
    RValue v;
    v.val = real;
    v.kind = kind;
    return v;
}

RValue Int32(int32_t i)
{
    RValue v;
    v.v64 = 0;
    v.v32 = i;
    v.kind = VALUE_INT32;
    return v;
}

void BM_CompareRealReal(benchmark::State& state)
{
    const RValue a = OfKind(VALUE_REAL, 1.0);
    const RValue b = OfKind(VALUE_REAL, 1.000001);
    for (auto _ : state) {
        benchmark::DoNotOptimize(RValue_Compare(a, b, g_MathEpsilon, false));
    }
}
BENCHMARK(BM_CompareRealReal);

void BM_CompareRealInt32(benchmark::State& state)
{
    const RValue a = OfKind(VALUE_REAL, 7.0);
    const RValue b = Int32(7);
    for (auto _ : state) {
        benchmark::DoNotOptimize(RValue_Compare(a, b, g_MathEpsilon, true));
    }
}
BENCHMARK(BM_CompareRealInt32);

void BM_CompareStrings(benchmark::State& state)
{
    RValue a, b;
    RValue_NewString(&a, "enemy_spawn_left");
    RValue_NewString(&b, "enemy_spawn_right");
    for (auto _ : state) {
        benchmark::DoNotOptimize(RValue_Compare(a, b, g_MathEpsilon, false));
    }
}
BENCHMARK(BM_CompareStrings);

// A loop bound: i < n with reals, as compiled loops do.
void BM_LessThanOperator(benchmark::State& state)
{
    const RValue i = OfKind(VALUE_REAL, 3.0);
    const RValue n = OfKind(VALUE_REAL, 100.0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(i < n);
    }
}
BENCHMARK(BM_LessThanOperator);

// A switch of eight real cases whose last case matches.
void BM_SwitchEightCases(benchmark::State& state)
{
    static const SwitchCase cases[] = {
        {OfKind(VALUE_REAL, 0), 0}, {OfKind(VALUE_REAL, 1), 1}, {OfKind(VALUE_REAL, 2), 2},
        {OfKind(VALUE_REAL, 3), 3}, {OfKind(VALUE_REAL, 4), 4}, {OfKind(VALUE_REAL, 5), 5},
        {OfKind(VALUE_REAL, 6), 6}, {OfKind(VALUE_REAL, 7), 7},
    };
    const RValue value = OfKind(VALUE_REAL, 7);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Switch_FindCase(cases, 8, value));
    }
}
BENCHMARK(BM_SwitchEightCases);

void BM_AddAssignReal(benchmark::State& state)
{
    RValue sum = OfKind(VALUE_REAL, 0);
    const RValue step = OfKind(VALUE_REAL, 1.5);
    for (auto _ : state) {
        sum += step;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_AddAssignReal);

void BM_AddAssignInt32(benchmark::State& state)
{
    RValue sum = Int32(0);
    const RValue step = Int32(3);
    for (auto _ : state) {
        sum += step;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_AddAssignInt32);

// Concatenation allocates the joined text and a string record each time.
void BM_AddAssignStringConcat(benchmark::State& state)
{
    RValue head, tail;
    RValue_NewString(&head, "score: ");
    RValue_NewString(&tail, "12345");
    for (auto _ : state) {
        RValue text = head;
        text += tail;
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_AddAssignStringConcat);

} // namespace
