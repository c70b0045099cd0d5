// The peer engines' sprite workload (perf-anchors love-sprites, mode draw)
// run as a game: a data file written by the project's writer (a 480 x 270
// window and room, vertical sync off, the room's background colour, one
// 64 x 64 texture page of 16 tiles of 16 x 16 with a transparent border, one
// sprite of those 16 frames) runs through Start_Run on SDL's offscreen driver.
// One instance's Draw event calls draw_sprite as compiled code does
// (Direct_draw_sprite) N times at the peer's positions and tiles (its
// Park-Miller sequence); its Begin Step takes the time between the starts of
// consecutive frames, as the peer does, and ends the game after 60 warm-up
// and 600 timed frames. Every frame runs the whole frame loop: the step, the
// draw pipeline into the application surface, the surface drawn to the
// window and the present. The clip form sets a 1 x 1 scissor on the device
// for the Draw event (the peer's NOFILL): the same submission, no fill.
// Time is the median frame time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_game.h"
#include "engine/core/compiled_code.h"
#include "engine/core/timing.h"
#include "engine/graphics/display.h"
#include "engine/graphics/vertex_batch.h"
#include "engine/runtime/room_change.h"
#include "engine/scene/instance_draw.h"
#include "engine/world/instance.h"
#include "platform/gpu/gpu_context.h"

namespace {

constexpr int kWarmUp = 60, kFrames = 600;

struct Run {
    int32_t n = 0;
    bool clip = false;
    std::vector<float> xs, ys;
    std::vector<int32_t> tiles;
    int frame = 0;
    int64_t previous = 0;
    std::vector<double> times; // ms
};
Run g_Run;

DKL_FUNCTION(DrawSprites)
{
    CInstance* instance = static_cast<CInstance*>(self);
    if (g_Run.clip) {
        GR_Batch_Flush();
        if (GpuContext* context = GR_D3D_Context()) {
            const GpuRect scissor{0, 0, 1, 1};
            context->RSSetScissorRects(1, &scissor);
        }
    }
    for (int32_t i = 0; i < g_Run.n; ++i) Direct_draw_sprite(instance, 0, g_Run.tiles[i], g_Run.xs[i], g_Run.ys[i]);
    if (g_Run.clip) {
        GR_Batch_Flush();
        int x, y, w, h;
        GR_D3D_GetDisplaySize(w, h);
        x = y = 0;
        GR_D3D_SetDeviceViewport(x, y, w, h);
    }
    return result;
}

DKL_FUNCTION(TimeFrames)
{
    const int64_t now = Timing_Time();
    if (g_Run.frame > kWarmUp) g_Run.times.push_back(double(now - g_Run.previous) / 1000.0);
    g_Run.previous = now;
    if (++g_Run.frame > kWarmUp + kFrames) Command_GameEnd();
    return result;
}

const CompiledFunctionEntry kRows[] = {{"dkl_Sprites_Draw", DrawSprites, nullptr},
                                       {"dkl_Sprites_BeginStep", TimeFrames, nullptr}};

uint32_t Rgba(double r, double g, double b, double a)
{
    auto byte = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    return byte(r) | byte(g) << 8 | byte(b) << 16 | byte(a) << 24;
}

std::vector<uint8_t> WriteGame()
{
    std::vector<uint32_t> pixels(64 * 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int tx = x / 16, ty = y / 16, lx = x % 16, ly = y % 16;
            const bool border = lx == 0 || ly == 0 || lx == 15 || ly == 15;
            pixels[size_t(y) * 64 + size_t(x)] =
                border ? 0u : Rgba((tx + 1) / 4.0, (ty + 1) / 4.0, ((lx + ly) % 4) / 3.0, 1.0);
        }
    }
    std::vector<uint8_t> blob(16 + pixels.size() * 4);
    const uint32_t header[4] = {0x20574152, 64, 64, 0}; // "RAW ", width, height, RGBA
    std::memcpy(blob.data(), header, sizeof header);
    std::memcpy(blob.data() + 16, pixels.data(), pixels.size() * 4);
    DataFileTextures textures;
    for (int t = 0; t < 16; ++t) {
        const int16_t sx = int16_t((t % 4) * 16), sy = int16_t((t / 4) * 16);
        textures.entries.push_back({sx, sy, 16, 16, 0, 0, 16, 16, 16, 16, 0});
    }
    textures.pages = {{.blob = blob}};
    DataFileResources resources;
    DataFileSprite sprite{.name = "sTile", .width = 16, .height = 16, .bboxRight = 15, .bboxBottom = 15};
    for (int t = 0; t < 16; ++t) sprite.frames.push_back(t);
    resources.sprites = {sprite};

    DataFileLayer background{.name = "Background", .id = 1, .type = DataFileLayerType::Background, .depth = 100,
                             .background = {.colour = Rgba(0.1, 0.1, 0.15, 1.0)}};
    DataFileLayer instances{.name = "Instances", .id = 2, .type = DataFileLayerType::Instances, .depth = 0,
                            .instanceIds = {100001}};
    DataFileRoom room{.name = "rmSprites", .width = 480, .height = 270, .speed = 1000000,
                      .instances = {{.x = 0, .y = 0, .object = 0, .id = 100001}},
                      .layers = {background, instances}};
    return BenchGame::Write({.gameName = "sprites", .windowWidth = 480, .windowHeight = 270, .gameSpeed = 1000000.0f},
                            {DataFileObject{.name = "oSprites", .events = {{EV_DRAW, 0, 0}, {EV_STEP, 1, 1}}}},
                            {room}, kRows, resources, textures);
}

void BM_PeerSprites(benchmark::State& state)
{
    g_Run = Run{};
    g_Run.n = int32_t(state.range(0));
    g_Run.clip = state.range(1) != 0;
    double seed = 12345;
    auto rnd = [&seed] {
        seed = std::fmod(seed * 16807.0, 2147483647.0);
        return seed / 2147483647.0;
    };
    for (int32_t i = 0; i < g_Run.n; ++i) {
        g_Run.xs.push_back(float(std::floor(rnd() * 465)));
        g_Run.ys.push_back(float(std::floor(rnd() * 255)));
        g_Run.tiles.push_back(int32_t(std::floor(rnd() * 16)));
    }
    BenchGame game("sprites_bench", WriteGame(), kRows);
    if (!game.Written()) {
        state.SkipWithError("the game file could not be written");
        return;
    }
    for (auto _ : state) {
        game.Run();
        std::vector<double> sorted = g_Run.times;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
        state.SetIterationTime(median / 1000.0);
        double sum = 0;
        for (double t : sorted) sum += t;
        state.counters["ms_median"] = median;
        state.counters["ms_mean"] = sorted.empty() ? 0.0 : sum / double(sorted.size());
        state.counters["frames"] = double(sorted.size());
    }
}
// Arguments: sprites, clip (0 full fill, 1 a 1 x 1 scissor).
BENCHMARK(BM_PeerSprites)
    ->Args({0, 0})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
