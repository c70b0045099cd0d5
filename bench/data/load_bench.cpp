// Loading a game-data file headless, as a run does it (Start_Run with
// -headless: the file read, the scan and process passes and the prepare
// steps, up to the first instance's Create event in the first room), for a
// record-heavy file (objects with events, rooms full of instances) and a
// page-heavy one (PNG texture pages); the figure is the file's size over
// that time (MB/s). Headless runs upload no texture, so the pages' decoding
// is measured apart: the same pages decoded ahead on the worker threads
// (TextureDecode_Start, then every page taken) against one after another on
// one thread, in MB of PNG data per second.
#include <benchmark/benchmark.h>

#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_game.h"
#include "engine/core/compiled_code.h"
#include "engine/core/memory_manager.h"
#include "engine/graphics/image_decode.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/texture_decode_ahead.h"
#include "engine/runtime/room_change.h"

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point g_LoadStart, g_Created;
bool g_Seen = false;

DKL_FUNCTION(FirstCreate)
{
    if (!g_Seen) {
        g_Seen = true;
        g_Created = Clock::now();
        Command_GameEnd();
    }
    return result;
}

const CompiledFunctionEntry kRows[] = {{"dkl_Load_Create", FirstCreate, nullptr}};

void PngWrite(png_structp png, png_bytep data, png_size_t count)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

void PngFlush(png_structp) {}

// A side x side page of 16 x 16 tiles with a little noise, as sprite pages
// compress.
std::vector<uint8_t> PngPage(int side, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> rgba(size_t(side) * side * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            uint8_t* p = &rgba[(size_t(y) * side + x) * 4];
            const int tile = (x / 16 + y / 16 * 7) % 13;
            p[0] = uint8_t(tile * 19 + (random() & 7));
            p[1] = uint8_t(x ^ y);
            p[2] = uint8_t(tile * 31);
            p[3] = (x % 16 == 0 || y % 16 == 0) ? 0 : 255;
        }
    }
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, png_uint_32(side), png_uint_32(side), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < side; ++y) png_write_row(png, &rgba[size_t(y) * side * 4]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

constexpr int kPages = 24, kPageSide = 512;

const std::vector<std::vector<uint8_t>>& Pages()
{
    static const std::vector<std::vector<uint8_t>> pages = [] {
        std::vector<std::vector<uint8_t>> made;
        for (int i = 0; i < kPages; ++i) made.push_back(PngPage(kPageSide, uint32_t(i + 1)));
        return made;
    }();
    return pages;
}

std::vector<uint8_t> WriteGame(bool pageHeavy)
{
    DataFileTextures textures;
    DataFileResources resources;
    std::vector<DataFileObject> objects;
    std::vector<DataFileRoom> rooms;
    objects.push_back(DataFileObject{.name = "oFirst", .events = {{EV_CREATE, 0, 0}}});
    if (pageHeavy) {
        for (int i = 0; i < kPages; ++i) {
            textures.pages.push_back({.blob = Pages()[size_t(i)]});
            textures.entries.push_back({0, 0, 16, 16, 0, 0, 16, 16, 16, 16, int16_t(i)});
        }
        resources.sprites = {{.name = "sTile", .width = 16, .height = 16, .bboxRight = 15, .bboxBottom = 15,
                              .frames = {0}}};
        rooms.push_back(DataFileRoom{.name = "rm0", .instances = {{.x = 0, .y = 0, .object = 0}}});
    } else {
        // 1,500 objects with three events each; 150 rooms of 60 instances.
        for (int o = 1; o <= 1500; ++o) {
            objects.push_back(DataFileObject{.name = "oThing" + std::to_string(o), .depth = o % 50,
                                             .parent = o > 10 ? o % 10 + 1 : -1,
                                             .events = {{EV_CREATE, 0, 0}, {EV_STEP, 0, 0}, {EV_DRAW, 0, 0}}});
        }
        for (int r = 0; r < 150; ++r) {
            DataFileRoom room{.name = "rm" + std::to_string(r)};
            if (r == 0) room.instances.push_back({.x = 0, .y = 0, .object = 0});
            for (int i = 0; i < 60; ++i) room.instances.push_back({.x = i * 8, .y = r, .object = 1 + (r * 60 + i) % 1500});
            rooms.push_back(room);
        }
    }
    return BenchGame::Write({.gameName = pageHeavy ? "pages" : "records"}, objects, rooms, kRows, resources,
                            textures);
}

void RunLoad(benchmark::State& state, bool pageHeavy)
{
    BenchGame game("load_bench", WriteGame(pageHeavy), kRows);
    if (!game.Written()) {
        state.SkipWithError("the game file could not be written");
        return;
    }
    for (auto _ : state) {
        g_Seen = false;
        g_LoadStart = Clock::now();
        game.Run({"-headless"});
        const double seconds = g_Seen ? std::chrono::duration<double>(g_Created - g_LoadStart).count() : 0.0;
        if (!g_Seen) state.SkipWithError("the game did not start");
        state.SetIterationTime(seconds);
    }
    state.counters["file_MB"] = double(game.Size()) / 1e6;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(game.Size()));
}

void BM_LoadRecordHeavy(benchmark::State& state) { RunLoad(state, false); }
BENCHMARK(BM_LoadRecordHeavy)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LoadPageHeavy(benchmark::State& state) { RunLoad(state, true); }
BENCHMARK(BM_LoadPageHeavy)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int64_t PageBytes()
{
    int64_t bytes = 0;
    for (const auto& page : Pages()) bytes += int64_t(page.size());
    return bytes;
}

void BM_DecodePagesAhead(benchmark::State& state)
{
    std::vector<CTexture> records(Pages().size());
    std::vector<CTexture*> textures;
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].source = Pages()[i].data();
        records[i].sourceSize = uint32_t(Pages()[i].size());
        textures.push_back(&records[i]);
    }
    for (auto _ : state) {
        TextureDecode_Start(textures);
        state.counters["workers"] = TextureDecode_WorkerCount();
        for (CTexture* texture : textures) {
            int32_t w = 0, h = 0;
            MemoryManager::Free(TextureDecode_Take(texture, &w, &h));
        }
        TextureDecode_Reset();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * PageBytes());
}
BENCHMARK(BM_DecodePagesAhead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodePagesOneThread(benchmark::State& state)
{
    for (auto _ : state) {
        for (const auto& page : Pages()) {
            int32_t w = 0, h = 0;
            MemoryManager::Free(PNG_DecodeDetached(page.data(), uint32_t(page.size()), 1, &w, &h));
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * PageBytes());
}
BENCHMARK(BM_DecodePagesOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
