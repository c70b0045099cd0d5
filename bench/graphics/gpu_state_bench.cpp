// A frame of 1,000 sprite quads where a script switches gpu_set_blendmode
// between 1 (additive) and 0 (normal) before every draw, against the same
// frame drawn in one mode. Every switch changes the requested blend state,
// so the batch flushes at each draw; the figures are ms per frame and the
// draw calls a frame costs. On the GPU rig (SDL's offscreen driver, Mesa's
// software rasterizer when no other is set).
#include "bench/graphics/gpu_bench_rig.h"
#include "engine/core/function_table.h"
#include "engine/core/rvalue.h"
#include "engine/graphics/graphics3d_builtins.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/vertex_batch.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr int kSprites = 1000;

// The routine scripts reach through the built-in table.
BuiltinRoutine BlendModeRoutine()
{
    for (const BuiltinTableRow& row : GpuState_BuiltinRows())
        if (std::strcmp(row.name, "gpu_set_blendmode") == 0) return row.routine;
    return nullptr;
}

void SetBlendMode(BuiltinRoutine routine, int mode)
{
    RValue result;
    RValue arg;
    RValue_SetReal(&arg, mode);
    routine(&result, nullptr, nullptr, 1, &arg);
}

// state.range(0): 1 switches the mode at every draw, 0 keeps mode 0.
void BM_SpriteFrameBlendSwitch(benchmark::State& state)
{
    GpuBenchRig rig;
    if (!rig.Init()) {
        state.SkipWithError("no GPU device");
        return;
    }
    const bool switching = state.range(0) != 0;
    const BuiltinRoutine setBlendMode = BlendModeRoutine();
    if (!setBlendMode) {
        state.SkipWithError("gpu_set_blendmode is not in the group");
        return;
    }
    CTexture* texture = Texture_GetDefault();
    const uint64_t drawsBefore = GR_Batch_Statistics().batchesDrawn;
    for (auto _ : state) {
        for (int i = 0; i < kSprites; ++i) {
            SetBlendMode(setBlendMode, switching ? (i & 1) : 0);
            GpuBench_SpriteQuad(texture, float((i % 32) * 8), float((i / 32 % 32) * 8), 8.0f, 0x80FFFFFFu);
        }
        SetBlendMode(setBlendMode, 0);
        GR_Batch_Flush();
        GR_Batch_EndFrame();
        rig.WaitForGpu();
    }
    state.counters["draws/frame"] =
        benchmark::Counter(double(GR_Batch_Statistics().batchesDrawn - drawsBefore) / double(state.iterations()));
}
BENCHMARK(BM_SpriteFrameBlendSwitch)->Arg(0)->Arg(1)->ArgName("switching")->Unit(benchmark::kMillisecond);

} // namespace
