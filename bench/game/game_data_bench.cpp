// The game's data: the build (manifest read, art, fonts and sounds made,
// pages packed and PNG-encoded, the file written) and the engine's load of
// the built file headless (Start_Run -headless -noaudio up to the first
// room's creation code), each as the file's size over the time (MB/s). The
// counters give the file's size, its texture pages and their fill ratio.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/compiled_code.h"
#include "engine/run/start.h"
#include "engine/runtime/room_change.h"
#include "game/game_code.h"
#include "tools/game_build/game_builder.h"

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point g_FirstRoom;
bool g_Reached = false;

DKL_FUNCTION(FirstRoom)
{
    g_Reached = true;
    g_FirstRoom = Clock::now();
    Command_GameEnd();
    return result;
}

bool ReadManifest(benchmark::State& state, GameManifest* manifest)
{
    std::string error;
    if (Manifest_Read(GAME_MANIFEST_DIR, manifest, &error)) return true;
    state.SkipWithError(error.c_str());
    return false;
}

void BM_GameBuild(benchmark::State& state)
{
    GameBuildReport report;
    for (auto _ : state) {
        GameManifest manifest;
        if (!ReadManifest(state, &manifest)) return;
        std::vector<uint8_t> file;
        std::string error;
        if (!GameBuild_DataFile(manifest, {.fontFile = GAME_FONT_FILE, .musicFolder = GAME_MUSIC_DIR}, &file, &report, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["file_MB"] = double(report.fileBytes) / 1e6;
    state.counters["pages"] = report.pageCount;
    state.counters["fill_ratio"] = report.fillRatio;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(report.fileBytes));
}
BENCHMARK(BM_GameBuild)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GameLoad(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    GameManifest manifest;
    if (!ReadManifest(state, &manifest)) return;
    std::vector<uint8_t> file;
    std::string error;
    if (!GameBuild_DataFile(manifest, {.fontFile = GAME_FONT_FILE, .musicFolder = GAME_MUSIC_DIR}, &file, nullptr, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const auto folder = std::filesystem::temp_directory_path() / ("game_data_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string path = (folder / "data.win").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));

    // The game's table, its first room's creation code ending the run.
    CompiledCodeInfo info = Game_CodeInfo();
    std::vector<CompiledFunctionEntry> rows(info.table, info.table + info.functionCount);
    for (CompiledFunctionEntry& row : rows) {
        if (row.name == Manifest_RoomRow(manifest.rooms.front())) row.function = FirstRoom;
    }
    info.table = rows.data();
    CompiledCode_SetInfo(&info);
    std::string program = "game", gameFlag = "-game", headless = "-headless", noAudio = "-noaudio";
    char* argv[] = {program.data(), gameFlag.data(), path.data(), headless.data(), noAudio.data()};
    for (auto _ : state) {
        g_Reached = false;
        const Clock::time_point start = Clock::now();
        Start_Run(5, argv);
        if (!g_Reached) {
            state.SkipWithError("the first room was not reached");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(g_FirstRoom - start).count());
    }
    CompiledCode_SetInfo(nullptr);
    std::filesystem::remove_all(folder);
    state.counters["file_MB"] = double(file.size()) / 1e6;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_GameLoad)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
