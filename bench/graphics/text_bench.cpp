// A frame of text and of shapes through the built-ins, on the GPU rig: 1,000
// draw_text calls of 20 characters with a font laid out as a FONT-chunk
// font (atlas entry on a white page), the same with a FreeType font (DejaVu
// Sans Mono, its glyph cache warm), and 10,000 filled draw_rectangle calls.
// Each frame is flushed, ended and waited for; draws/frame counts the
// batch's draw calls.
#include "bench/graphics/gpu_bench_rig.h"
#include "engine/core/function_table.h"
#include "engine/core/rvalue.h"
#include "engine/files/file_sandbox.h"
#include "engine/graphics/font.h"
#include "engine/graphics/text.h"
#include "engine/graphics/texture_group.h"
#include "engine/graphics/texture_table.h"
#include "engine/run/engine_modules.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kTextCalls = 1000;
constexpr int kRectangles = 10000;

BuiltinRoutine Routine(const char* name)
{
    int32_t index = -1;
    if (!Function_FindByName(name, &index)) Graphics_RegisterGroup();
    Function_FindByName(name, &index);
    return index >= 0 ? g_FunctionTable.entries[index].routine : nullptr;
}

RValue Real(double value)
{
    RValue v;
    v.val = value;
    v.kind = VALUE_REAL;
    return v;
}

// Glyphs 32..127 as 8 x 12 cells of a 16 x 6 grid on a white 256 x 128 page.
struct ChunkLikeFont {
    std::vector<uint32_t> white = std::vector<uint32_t>(256 * 128, 0xFFFFFFFFu);
    int32_t page = Texture_AddFromPixels(256, 128, white.data(), uint32_t(white.size() * 4));
    TPageEntry entry{0, 0, 256, 128, 0, 0, 256, 128, 256, 128, int16_t(page)};

    int32_t Add()
    {
        auto font = std::make_unique<CFontDK>();
        std::vector<FontGlyph> glyphs;
        for (int c = 32; c < 128; ++c)
            glyphs.push_back({uint16_t(c), int16_t((c - 32) % 16 * 16 + 1), int16_t((c - 32) / 16 * 20 + 1), 8, 12, 9,
                              0, 0});
        font->SetOwnedGlyphs(std::move(glyphs));
        font->SortGlyphs();
        font->atlas = &entry;
        return Font_Append(std::move(font));
    }
    ~ChunkLikeFont() { Texture_FreeSlot(page); }
};

void DrawTextFrame(BuiltinRoutine drawText, RValue* args)
{
    for (int i = 0; i < kTextCalls; ++i) {
        args[0].val = double(i % 10 * 25);
        args[1].val = double(i / 10 % 20 * 12);
        RValue result;
        drawText(&result, nullptr, nullptr, 3, args);
    }
}

void RunTextFrames(benchmark::State& state, GpuBenchRig& rig, int32_t font)
{
    Text_SetFont(font);
    BuiltinRoutine drawText = Routine("draw_text");
    RValue args[3] = {Real(0), Real(0), RValue()};
    RValue_SetString(&args[2], "The quick brown fox ");
    DrawTextFrame(drawText, args); // a warm glyph cache
    GR_Batch_Flush();
    const int32_t drawsBefore = GR_Batch_Statistics().batchesDrawn;
    for (auto _ : state) {
        DrawTextFrame(drawText, args);
        GR_Batch_Flush();
        GR_Batch_EndFrame();
        rig.WaitForGpu();
    }
    RValue_Release(&args[2]);
    state.counters["draws/frame"] =
        benchmark::Counter(double(GR_Batch_Statistics().batchesDrawn - drawsBefore) / double(state.iterations()));
    Font_FreeAll();
    Text_Shutdown();
}

void BM_TextFrameChunkFont(benchmark::State& state)
{
    GpuBenchRig rig;
    if (!rig.Init()) {
        state.SkipWithError("no GPU device");
        return;
    }
    Font_Init();
    ChunkLikeFont chunkFont;
    RunTextFrames(state, rig, chunkFont.Add());
}
BENCHMARK(BM_TextFrameChunkFont)->Unit(benchmark::kMillisecond);

void BM_TextFrameFreeTypeFont(benchmark::State& state)
{
    GpuBenchRig rig;
    if (!rig.Init()) {
        state.SkipWithError("no GPU device");
        return;
    }
    Font_Init();
    LoadSave_SetFolders("/nonexistent/", "/usr/share/fonts/truetype/dejavu/");
    const int32_t font = Font_Add("DejaVuSansMono.ttf", 12.0f, false, false, 32, 127);
    if (font < 0) {
        state.SkipWithError("no DejaVuSansMono.ttf (fonts-dejavu-core)");
        return;
    }
    RunTextFrames(state, rig, font);
}
BENCHMARK(BM_TextFrameFreeTypeFont)->Unit(benchmark::kMillisecond);

void BM_FilledRectangleFrame(benchmark::State& state)
{
    GpuBenchRig rig;
    if (!rig.Init()) {
        state.SkipWithError("no GPU device");
        return;
    }
    BuiltinRoutine rectangle = Routine("draw_rectangle");
    RValue args[5] = {Real(0), Real(0), Real(0), Real(0), Real(0)};
    const int32_t drawsBefore = GR_Batch_Statistics().batchesDrawn;
    for (auto _ : state) {
        for (int i = 0; i < kRectangles; ++i) {
            const double x = i % 64 * 4, y = i / 64 % 64 * 4;
            args[0].val = x;
            args[1].val = y;
            args[2].val = x + 2;
            args[3].val = y + 2;
            RValue result;
            rectangle(&result, nullptr, nullptr, 5, args);
        }
        GR_Batch_Flush();
        GR_Batch_EndFrame();
        rig.WaitForGpu();
    }
    state.counters["draws/frame"] =
        benchmark::Counter(double(GR_Batch_Statistics().batchesDrawn - drawsBefore) / double(state.iterations()));
}
BENCHMARK(BM_FilledRectangleFrame)->Unit(benchmark::kMillisecond);

} // namespace
