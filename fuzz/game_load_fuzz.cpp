// libFuzzer target for the whole load: each input is the game data built
// into the program (the compiled code's descriptor), and the engine's own
// start-up runs it with -headless -noaudio: both chunk passes with every
// reader the composition root registers, the checks after the walk, the
// binding of the compiled code, the prepare steps and the start of the first
// room, then the shutdown. A refused file ends the run with exit code 1 and
// the next input follows; a crash, a sanitizer report, a leak, an exit of the
// process, a timeout or an allocation above -malloc_limit_mb is a find. The
// code rows are the sample games' (tools/datafile/sample_games.h), so the
// seeds make_data --samples writes load. Build and run (clang):
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
//         -DENGINE_FUZZ=ON -DENGINE_SANITIZE=ON -DENGINE_TESTS=OFF -DENGINE_BENCHMARKS=OFF
//   cmake --build build-fuzz --target game_load_fuzz make_data
//   build-fuzz/tools/datafile/make_data --samples seeds
//   build-fuzz/fuzz/game_load_fuzz corpus seeds -dict=fuzz/datafile.dict -close_fd_mask=3 \
//         -malloc_limit_mb=1024 -timeout=20 -max_total_time=1800 -workers=4 -jobs=4
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/compiled_code.h"
#include "engine/run/start.h"
#include "tools/datafile/sample_games.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's size, so a read past it is caught.
    const std::vector<uint8_t> block(data, data + size);
    CompiledCodeInfo info = SampleGames_CodeInfo();
    info.gameData = block.data();
    info.gameDataSize = uint32_t(size);
    CompiledCode_SetInfo(&info);
    char program[] = "game_load_fuzz";
    char headless[] = "-headless";
    char noAudio[] = "-noaudio";
    char* argv[] = {program, headless, noAudio};
    Start_Run(3, argv);
    CompiledCode_SetInfo(nullptr);
    return 0;
}
