#include "engine/data/script_chunk.h"

#include "engine/core/compiled_code.h"
#include "engine/core/console.h"
#include "engine/core/script.h"
#include "engine/data/chunk_reader.h"
#include "engine/data/game_file.h"

void SCPT_Load(ChunkReader& chunk)
{
    const uint8_t* start = chunk.Data();
    const size_t size = chunk.Length();
    const uint32_t count = chunk.ReadU32();
    if (!chunk.CheckCount(count, 4)) return;
    const bool compiled = CompiledCode_GetInfo() != nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = chunk.ReadU32();
        if (offset == 0) continue;
        ChunkReader record = chunk.At(offset);
        const char* name = record.ReadStringField();
        const int32_t codeIndex = record.ReadI32();
        if (record.Failed()) return;
        if (!name) {
            g_ErrorConsole.Output("SCPT: script %u has no name\n", i);
            record.Fail("script without a name");
            return;
        }
        if (compiled && !CompiledCode_GetEntry(codeIndex)) {
            g_ErrorConsole.Output("SCPT: script %s names code entry %d, which no compiled row serves\n", name,
                                  codeIndex & 0x7FFFFFFF);
            record.Fail("script code index names no compiled row");
            return;
        }
    }
    // Every record has been checked: the table reads them in place.
    Script_Load(start, uint32_t(size), chunk.At(0).Data());
}

void Script_RegisterChunkHandlers()
{
    Chunk_RegisterStage(ChunkStage::Reset, Script_Init);
    Chunk_RegisterHandler("SCPT", ChunkPass::Process, SCPT_Load);
}
