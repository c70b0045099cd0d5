// The interpreter on assembled programs: recursive fib(30), 10^7 float adds
// into a local, and a 10^6-element engine-array fill and sum. The same
// programs as Lua 5.4 scripts lie in bench/object/lua/ for comparison.
#include <benchmark/benchmark.h>

#include "engine/core/rvalue.h"
#include "tools/bytecode/bytecode_assembler.h"

namespace {

const char* kFib = R"(.script main
push.d 30
conv.d.v
call.i fib 1
ret.v
.script fib 1
push.v argscope.0
push.d 2
set.d.v lt
bf rec
push.v argscope.0
ret.v
rec:
push.v argscope.0
push.d 1
sub.d.v
call.i fib 1
push.v argscope.0
push.d 2
sub.d.v
call.i fib 1
add.v.v
ret.v
)";

const char* kFloatAdds = R"(push.d 0
pop.v.d local.s
push.d 0
pop.v.d local.i
top:
push.loc s
push.d 1.5
add.d.v
pop.v.v local.s
push.loc i
push.d 1
add.d.v
pop.v.v local.i
push.loc i
push.d 10000000
set.d.v lt
bt top
push.loc s
ret.v
)";

const char* kArray = R"(push.d 0
pop.v.d local.i
fill:
push.loc i
push.loc i
conv.v.i
pop.v.v local.a[]
push.loc i
push.d 1
add.d.v
pop.v.v local.i
push.loc i
push.d 1000000
set.d.v lt
bt fill
push.d 0
pop.v.d local.s
push.d 0
pop.v.d local.i
sum:
push.loc s
push.loc i
conv.v.i
push.v local.a[]
add.v.v
pop.v.v local.s
push.loc i
push.d 1
add.d.v
pop.v.v local.i
push.loc i
push.d 1000000
set.d.v lt
bt sum
push.loc s
ret.v
)";

void Run(benchmark::State& state, const char* text, double expected)
{
    BytecodeProgram program(text);
    for (auto _ : state) {
        RValue result;
        program.Run(&result);
        if (result.Kind() != VALUE_REAL || result.val != expected) state.SkipWithError("wrong result");
        benchmark::DoNotOptimize(result.val);
    }
}

void BM_VmFib30(benchmark::State& state) { Run(state, kFib, 832040.0); }
void BM_VmFloatAdds1e7(benchmark::State& state) { Run(state, kFloatAdds, 1.5e7); }
void BM_VmArrayFillSum1e6(benchmark::State& state) { Run(state, kArray, 499999500000.0); }

BENCHMARK(BM_VmFib30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VmFloatAdds1e7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VmArrayFillSum1e6)->Unit(benchmark::kMillisecond);

} // namespace
