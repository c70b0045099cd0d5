// Texture pages decoded ahead: once the pages are read, worker threads decode
// the PNG pages into pixel blocks while loading goes on; a page's upload on
// its first use (main thread, where it always was) takes its block, waiting
// for it when its decode is still running, instead of decoding there. Only
// blocks within a memory budget are made ahead; a page left out, or one a
// worker could not decode, is decoded at its upload as before. The module
// owns the blocks until they are taken; Reset waits for the workers and frees
// the rest. Start, Take and Reset run on the main thread only.
#pragma once

#include <cstdint>
#include <vector>

struct CTexture;

// Bytes of decoded pixels made ahead at most.
constexpr uint64_t TEXTURE_DECODE_AHEAD_BUDGET = uint64_t{256} << 20;

// Waits for any earlier decodes, then starts decoding the PNG pages among
// textures (others are skipped) with the global texture scale of now.
void TextureDecode_Start(const std::vector<CTexture*>& textures);
// The decoded pixels of texture (a memory-manager block the caller frees)
// when they were made ahead for its present source and scale; null
// otherwise.
uint32_t* TextureDecode_Take(const CTexture* texture, int32_t* width, int32_t* height);
// Waits for the workers and frees every block not taken.
void TextureDecode_Reset();
// Worker threads of the last Start (0 when nothing was decoded ahead).
int32_t TextureDecode_WorkerCount();
