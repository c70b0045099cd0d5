// libFuzzer target for the game-data file's container and header: any byte
// string goes through both chunk passes and the debugger-data scan. A test
// reader on every known chunk walks the data the way loaders do (counts,
// record offsets, strings), so the bounds checks of ChunkReader are fuzzed
// too, as are the audio chunks' real readers. Log lines go to /dev/null.
// Build and run:
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
//         -DENGINE_FUZZ=ON -DENGINE_SANITIZE=ON -DENGINE_TESTS=OFF -DENGINE_BENCHMARKS=OFF
//   cmake --build build-fuzz --target datafile_fuzz make_data
//   build-fuzz/tools/datafile/make_data corpus/seed.win
//   build-fuzz/fuzz/datafile_fuzz corpus -dict=fuzz/datafile.dict -max_total_time=300
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/audio/audio_group.h"
#include "engine/audio/audio_sound.h"
#include "engine/data/chunk_reader.h"
#include "engine/data/game_file.h"
#include "engine/data/gen8.h"

namespace {

// Reads a table of record offsets, then the first word and string of each.
void WalkRecords(ChunkReader& chunk)
{
    const uint32_t count = chunk.ReadU32();
    if (!chunk.CheckCount(count, 4)) return;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = chunk.ReadU32();
        if (offset == 0) continue;
        ChunkReader record = chunk.At(offset);
        const char* name = record.ReadStringField();
        if (name && name[0] == '\x7f') chunk.Fail("marker");
        record.WriteU32(record.ReadU32());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    for (const char* tag : {"OBJT", "ROOM", "CODE", "STRG", "SPRT", "PATH", "FUNC"}) {
        Chunk_RegisterHandler(tag, ChunkPass::Process, WalkRecords);
    }
    for (const char* tag : {"CODE", "STRG"}) Chunk_RegisterHandler(tag, ChunkPass::Scan, WalkRecords);
    // The audio chunks' own readers: SOND, AUDO (group 0) and AGRP.
    Audio_RegisterChunkHandlers();
    Chunk_RegisterHandler("AGRP", ChunkPass::Process, AudioGroup_Load);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The passes patch the block in place; give them a copy of exactly the
    // input's size so any read past it is caught.
    std::vector<uint8_t> block(data, data + size);
    // Inputs that start with "FORM" get a matching length, so mutations that
    // grow or shrink a file still reach the chunks; others test the check.
    if (size >= 8 && block[0] == 'F' && block[1] == 'O' && block[2] == 'R' && block[3] == 'M') {
        const uint32_t length = static_cast<uint32_t>(size - 8);
        std::memcpy(block.data() + 4, &length, 4);
    }
    if (Game_ScanChunks(block.data(), block.size())) Game_ProcessChunks(block.data(), block.size());
    DebugData_Scan(data, size);
    for (int32_t i = -1; i < 4; ++i) DebugData_GetCodeEntry(i);
    GameData_Free();
    return 0;
}
