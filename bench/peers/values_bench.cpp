// The peer engines' value workloads (perf-anchors lua-micro) written the way
// compiled game code runs them: locals are RValues and every operation goes
// through the value operators; built-ins are called by table index through
// CallBuiltin as the compiler emits them; scripts call scripts directly with
// a ScriptFrame each. One benchmark iteration is one whole workload, as one
// execution of the peer's. bench/peers/compare.py runs these interleaved with
// the peer programs and prints the ratios.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/compiled_code.h"
#include "engine/core/function_table.h"
#include "engine/core/operators.h"
#include "engine/core/rvalue.h"
#include "engine/core/string_builtins.h"
#include "engine/ds/ds_builtins.h"
#include "engine/object/array_builtins.h"

namespace {

RValue Real(double d) { return RValue::MakeReal(d); }

// The table index of a built-in, registering the groups the workloads call
// on first use (a run of the engine in the same process frees the table).
int32_t BuiltinIndex(const char* name)
{
    int32_t index = -1;
    if (Function_FindByName(name, &index)) return index;
    Function_String_Init();
    Function_Array_Init();
    DS_RegisterListMapBuiltins();
    if (!Function_FindByName(name, &index)) return -1;
    return index;
}

// x = x + 0.1, ten million times (repeat compiles to a native counter).
DKL_FUNCTION(dkl_Script_floatadd)
{
    ScriptFrame frame(__func__, self, result);
    frame.line = 1;
    RValue x = Real(0.0);
    for (int32_t n = 0; n < 10000000; ++n) x = x + 0.1;
    *result = x;
    return result;
}

// fib(n) = n < 2 ? n : fib(n - 1) + fib(n - 2)
DKL_FUNCTION(dkl_Script_fib)
{
    ScriptFrame frame(__func__, self, result);
    frame.line = 1;
    const RValue& n = Argument(argc, args, 0);
    if (n < 2) {
        *result = n;
        return result;
    }
    frame.line = 2;
    RValue a = n - 1;
    RValue ra;
    RValue* aa[] = {&a};
    dkl_Script_fib(self, other, &ra, 1, aa);
    RValue b = n - 2;
    RValue rb;
    RValue* ab[] = {&b};
    dkl_Script_fib(self, other, &rb, 1, ab);
    *result = ra + rb;
    return result;
}

void BM_PeerFloatAdd(benchmark::State& state)
{
    RValue result;
    for (auto _ : state) {
        dkl_Script_floatadd(nullptr, nullptr, &result, 0, nullptr);
    }
    state.counters["check"] = result.val;
}
BENCHMARK(BM_PeerFloatAdd)->Unit(benchmark::kMillisecond);

void BM_PeerFib30(benchmark::State& state)
{
    RValue result;
    RValue n = Real(30);
    RValue* args[] = {&n};
    for (auto _ : state) {
        dkl_Script_fib(nullptr, nullptr, &result, 1, args);
    }
    state.counters["check"] = result.val;
}
BENCHMARK(BM_PeerFib30)->Unit(benchmark::kMillisecond);

// parts[array_length(parts)] = "k" + string(i) + ";", 100,000 times: the
// peer's strbuild without its final concatenation (no join built-in here).
void BM_PeerAppends(benchmark::State& state)
{
    const int32_t lengthIndex = BuiltinIndex("array_length");
    const int32_t stringIndex = BuiltinIndex("string");
    if (lengthIndex < 0 || stringIndex < 0) {
        state.SkipWithError("built-ins missing");
        return;
    }
    RValue head, tail;
    RValue_NewString(&head, "k");
    RValue_NewString(&tail, ";");
    double check = 0;
    for (auto _ : state) {
        RValue parts;
        for (int32_t i = 1; i <= 100000; ++i) {
            RValue number = Real(i);
            RValue text;
            RValue* stringArgs[] = {&number};
            CallBuiltin(nullptr, nullptr, &text, 1, stringIndex, stringArgs);
            RValue piece = head + text;
            piece += tail;
            RValue length;
            RValue* lengthArgs[] = {&parts};
            CallBuiltin(nullptr, nullptr, &length, 1, lengthIndex, lengthArgs);
            Array_SetValue(&parts, &piece, nullptr, int32_t(length.val));
        }
        check = parts.Kind() == VALUE_ARRAY ? parts.pArray->length : -1;
    }
    state.counters["check"] = check;
}
BENCHMARK(BM_PeerAppends)->Unit(benchmark::kMillisecond);

// a[i] = i * 0.5 for a million elements, then the sum of a[i].
void BM_PeerArrayFillSum(benchmark::State& state)
{
    double check = 0;
    for (auto _ : state) {
        RValue a;
        for (int32_t i = 0; i < 1000000; ++i) {
            RValue value = Real(i + 1) * 0.5;
            Array_SetValue(&a, &value, nullptr, i);
        }
        RValue sum = Real(0);
        for (int32_t i = 0; i < 1000000; ++i) sum = sum + *a[i];
        check = sum.val;
    }
    state.counters["check"] = check;
}
BENCHMARK(BM_PeerArrayFillSum)->Unit(benchmark::kMillisecond);

// 100,000 string keys "key<i>" (made beforehand, untimed) set into a
// ds_map with value i, then every one looked up and the values summed.
void BM_PeerStringKeys(benchmark::State& state)
{
    const int32_t create = BuiltinIndex("ds_map_create");
    const int32_t set = BuiltinIndex("ds_map_set");
    const int32_t find = BuiltinIndex("ds_map_find_value");
    const int32_t destroy = BuiltinIndex("ds_map_destroy");
    if (create < 0 || set < 0 || find < 0 || destroy < 0) {
        state.SkipWithError("built-ins missing");
        return;
    }
    std::vector<RValue> keys(100000);
    for (size_t i = 0; i < keys.size(); ++i) RValue_NewString(&keys[i], ("key" + std::to_string(i + 1)).c_str());
    double check = 0;
    for (auto _ : state) {
        RValue map;
        CallBuiltin(nullptr, nullptr, &map, 0, create, nullptr);
        for (size_t i = 0; i < keys.size(); ++i) {
            RValue value = Real(double(i + 1));
            RValue* args[] = {&map, &keys[i], &value};
            RValue ignored;
            CallBuiltin(nullptr, nullptr, &ignored, 3, set, args);
        }
        RValue sum = Real(0);
        for (size_t i = 0; i < keys.size(); ++i) {
            RValue* args[] = {&map, &keys[i]};
            RValue found;
            CallBuiltin(nullptr, nullptr, &found, 2, find, args);
            sum = sum + found;
        }
        check = sum.val;
        state.PauseTiming();
        RValue* args[] = {&map};
        RValue ignored;
        CallBuiltin(nullptr, nullptr, &ignored, 1, destroy, args);
        state.ResumeTiming();
    }
    state.counters["check"] = check;
}
BENCHMARK(BM_PeerStringKeys)->Unit(benchmark::kMillisecond);

} // namespace
