// script_execute against a direct call of the same compiled script: the
// script branch (argument list set and restored, result moved) and the
// built-in branch (a call through the table without copies).
#include "engine/core/compiled_code.h"
#include "engine/core/function_table.h"
#include "engine/core/memory_manager.h"
#include "engine/core/script.h"
#include "engine/core/script_builtins.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

DKL_FUNCTION(AddScript)
{
    RValue_SetReal(result, Argument(argc, args, 0).val + Argument(argc, args, 1).val);
    return result;
}

void AddBuiltin(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, argc >= 2 ? args[0].val + args[1].val : 0.0);
}

const CompiledFunctionEntry kRows[] = {{"dkl_Script_add", AddScript, nullptr}};

// One script, "dkl_Script_add", on row 0; one built-in, "add", at index 0.
struct ScriptFixture {
    ScriptFixture()
    {
        MemoryManager::EnablePools();
        info.table = kRows;
        info.functionCount = 1;
        CompiledCode_SetInfo(&info);
        // SCPT: {count 1, offset 8}, record {name offset 16, code index 0}, name.
        image.assign(32, 0);
        const uint32_t words[] = {1, 8, 16, 0};
        std::memcpy(image.data(), words, sizeof words);
        std::memcpy(image.data() + 16, "dkl_Script_add", 15);
        Script_Load(image.data(), 8, image.data());
        Script_Get(0)->Compile();
        if (g_FunctionTable.count == 0) Function_Add("add", AddBuiltin, 2, true);
    }
    CompiledCodeInfo info;
    std::vector<uint8_t> image;
};

ScriptFixture& Fixture()
{
    static ScriptFixture fixture;
    return fixture;
}

void BM_DirectCompiledCall(benchmark::State& state)
{
    Fixture();
    RValue a(3), b(4), result;
    RValue* args[] = {&a, &b};
    for (auto _ : state) {
        AddScript(nullptr, nullptr, &result, 2, args);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_DirectCompiledCall);

void BM_ScriptExecuteScript(benchmark::State& state)
{
    Fixture();
    RValue args[3] = {RValue(FUNCTION_ID_SCRIPT_BASE), RValue(3), RValue(4)};
    RValue result;
    for (auto _ : state) {
        F_script_execute(&result, nullptr, nullptr, 3, args);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ScriptExecuteScript);

void BM_ScriptExecuteBuiltin(benchmark::State& state)
{
    Fixture();
    RValue args[3] = {RValue(0), RValue(3), RValue(4)};
    RValue result;
    for (auto _ : state) {
        F_script_execute(&result, nullptr, nullptr, 3, args);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ScriptExecuteBuiltin);

} // namespace
