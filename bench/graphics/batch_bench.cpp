// The vertex batch's frame cost: 10,000 sprite quads (six 24-byte vertices
// each, one texture) submitted and flushed into one frame, then the frame's
// end, on the GPU device layer. A 1 x 1 read-back per frame waits for the
// GPU so that the figure includes drawing. Runs on SDL's offscreen driver
// (Mesa's software rasterizer) when no other is set.
#include "bench/graphics/gpu_bench_rig.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/vertex_batch.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kSprites = 10000;

// 4 x 4 sprites on a 64 x 64 grid over the target.
void SubmitSprites(CTexture* texture)
{
    for (int i = 0; i < kSprites; ++i)
        GpuBench_SpriteQuad(texture, float((i % 64) * 4), float((i / 64 % 64) * 4), 4.0f, 0xFFFFFFFFu);
}

void BM_BatchSpriteFrame(benchmark::State& state)
{
    GpuBenchRig rig;
    if (!rig.Init()) {
        state.SkipWithError("no GPU device");
        return;
    }
    CTexture* texture = Texture_GetDefault();
    for (auto _ : state) {
        SubmitSprites(texture);
        GR_Batch_Flush();
        GR_Batch_EndFrame();
        rig.WaitForGpu();
    }
    state.counters["sprites/s"] = benchmark::Counter(double(kSprites), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["draws/frame"] =
        benchmark::Counter(double(GR_Batch_Statistics().batchesDrawn) / double(state.iterations()));
}
BENCHMARK(BM_BatchSpriteFrame)->Unit(benchmark::kMicrosecond);

} // namespace
