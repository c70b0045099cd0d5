// "split" and a global "replace" over texts of 100 KB and 1 MB with few
// matches (a comma every 10,000 bytes): the time should grow with the text
// length, about ten times from one size to the other.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/function_table.h"
#include "engine/core/rvalue.h"
#include "engine/object/js_conversions.h"
#include "engine/object/js_prototypes.h"
#include "engine/object/object_base.h"
#include "engine/object/regexp_object.h"
#include "engine/object/string_patterns.h"

namespace {

constexpr int32_t kGap = 10000;

RValue Text(int64_t bytes)
{
    std::string text(size_t(bytes), 'a');
    for (size_t i = kGap; i < text.size(); i += kGap) text[i] = ',';
    RValue value;
    RValue_NewString(&value, text.c_str());
    return value;
}

RValue Expression(const char* source, const char* flags)
{
    RValue args[2];
    RValue_NewString(&args[0], source);
    RValue_NewString(&args[1], flags);
    RValue regexp;
    RegExp_Construct(&regexp, nullptr, nullptr, 2, args);
    return regexp;
}

// routine on a String object of state.range(0) bytes with args.
void Run(benchmark::State& state, BuiltinRoutine routine, RValue* args, int32_t argc)
{
    JS_InitPrototypes();
    RValue wrapper;
    F_JS_ToObject(&wrapper, Text(state.range(0)));
    for (auto _ : state) {
        RValue result;
        routine(&result, reinterpret_cast<CInstance*>(wrapper.pObj), nullptr, argc, args);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_SplitByText(benchmark::State& state)
{
    RValue separator;
    RValue_NewString(&separator, ",");
    Run(state, F_JS_StringPrototype_split, &separator, 1);
}

void BM_SplitByExpression(benchmark::State& state)
{
    RValue separator = Expression(",", "");
    Run(state, F_JS_StringPrototype_split, &separator, 1);
}

void BM_ReplaceGlobal(benchmark::State& state)
{
    RValue args[2];
    args[0] = Expression(",", "g");
    RValue_NewString(&args[1], ";");
    Run(state, F_JS_StringPrototype_replace, args, 2);
}

} // namespace

BENCHMARK(BM_SplitByText)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitByExpression)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceGlobal)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
