// The game-data chunks of the texture table: TPAG (texture-page entries,
// kept as pointers into the file block), TGIN (texture groups), TXTR (the
// pages: one texture slot per page, no decoding; then every entry's page
// number and every group's pages become slots) and EMBI (embedded images).
// The file comes in order TPAG, TGIN, TXTR, with EMBI anywhere after TPAG.
// Every offset is checked through the chunk reader, and a bad one refuses
// the file. The tables point into the file block and live until the next
// load resets them. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/data/game_file.h"

class ChunkReader;
struct TPageEntry;

void TexturePageEntries_LoadChunk(ChunkReader& chunk);
void TextureGroup_LoadChunk(ChunkReader& chunk);
void TexturePages_LoadChunk(ChunkReader& chunk);
void EmbeddedImage_LoadChunk(ChunkReader& chunk);
// Empties the entry, page, group and embedded-image tables (slots stay).
void TextureChunks_Reset();

int32_t TexturePageEntries_Count();
// Entry index of the TPAG list; null outside it.
TPageEntry* TexturePageEntries_Get(int32_t index);
// The texture-page entry that a resource record names by file offset (0:
// none). It must lie whole inside the file and be 2-aligned, as the TPAG
// reader requires; otherwise the reader faults and null is returned.
TPageEntry* TexturePageEntry_At(ChunkReader& record, uint32_t fileOffset);
// The slot of each TXTR page, in page order (-1 for a page that is no texture).
const std::vector<int32_t>& TexturePages_GetSlots();

// Plugs the readers into the chunk pass; inline so that the texture module
// needs nothing of the loader's library.
inline void TextureChunks_Register()
{
    Chunk_RegisterStage(ChunkStage::Reset, TextureChunks_Reset);
    Chunk_RegisterHandler("TPAG", ChunkPass::Process, TexturePageEntries_LoadChunk);
    Chunk_RegisterHandler("TGIN", ChunkPass::Process, TextureGroup_LoadChunk);
    Chunk_RegisterHandler("TXTR", ChunkPass::Process, TexturePages_LoadChunk);
    Chunk_RegisterHandler("EMBI", ChunkPass::Process, EmbeddedImage_LoadChunk);
}
