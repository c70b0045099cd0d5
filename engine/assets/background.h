// Backgrounds and tile sets: the BGND chunk's images, each a texture-page
// entry plus flags and, in data of header major version 2 and later, the
// tile-set description (tile size, borders, columns, animation frames and
// the tile id table) that tilemap layers draw from. The table owns its
// CBackground records and their names; entries and tile ids point into the
// game-data block and live until the next load. A background without an
// entry draws from its texture slot, which it owns. Main thread only.
#pragma once

#include <cstdint>

#include "engine/data/game_file.h"

class ChunkReader;
struct TPageEntry;

// What tilemaps read of a tile set (a background of new-format data).
struct TileSetInfo {
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    int32_t tileCount = 0;
    int32_t framesPerTile = 1;
    int64_t frameLength = 0; // microseconds per animation frame
};

// A texture identifier: the entry when there is one, else the slot (-1: none).
struct BackgroundTexture {
    TPageEntry* entry = nullptr;
    int32_t slot = -1;
};

// The record's values; Reset puts them back to these defaults.
struct BackgroundFields {
    int32_t width = 0; // the entry's bounding size; 0 without an entry
    int32_t height = 0;
    bool transparent = false;
    bool smooth = false;
    bool preload = false;
    int32_t textureSlot = -1; // owned; -1 none
    TPageEntry* entry = nullptr;
    // Tile set (0 for plain backgrounds).
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    int32_t borderX = 0;
    int32_t borderY = 0;
    int32_t columns = 0;
    int32_t framesPerTile = 0;
    int32_t tileCount = 0;
    int64_t frameLength = 0; // microseconds
    const uint8_t* tileIds = nullptr; // tileCount x framesPerTile little-endian u32 in the file
};

class CBackground : public BackgroundFields {
public:
    CBackground() = default;
    ~CBackground() { Reset(); }
    CBackground(const CBackground&) = delete;
    CBackground& operator=(const CBackground&) = delete;

    // Resets, then fills the background from the record at the reader's
    // cursor; false after a fault of the reader.
    bool LoadFromChunk(ChunkReader& record);
    // Frees the texture slot and clears every field.
    void Reset();
    void FreeTexture();

    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    BackgroundTexture GetTexture() const;
    // Id i of the tile id table (tile t's frames at t x framesPerTile ...);
    // 0 outside it.
    uint32_t GetTileId(int32_t i) const;

    // Each draws through the entry emitter when there is an entry, else the
    // slot emitter; false when nothing was drawn. Angles in degrees.
    bool DrawGeneral(float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                     float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) const;
    bool DrawPart(float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                  uint32_t colour, float alpha) const;
    bool DrawTiled(float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float regionLeft,
                   float regionTop, float regionWidth, float regionHeight, uint32_t colour, float alpha) const;
};

// BGND reader: count, then count record offsets (0 = empty index).
void Background_LoadChunk(ChunkReader& chunk);
// Null when the index is outside the table or empty.
CBackground* Background_Get(int32_t index);
bool Background_Exists(int32_t index);
// "<undefined>" when there is no background at the index.
const char* Background_GetName(int32_t index);
int32_t Background_Count();
// The first index holding a background of exactly that name; -1 when none.
int32_t Background_Find(const char* name);
// Deletes every background and name; count 0.
void Background_FreeAll();
// Program end: every texture slot, then the backgrounds and their names.
void Background_Shutdown();

// The tilemap code's view of tile set index; false when index names no
// background.
bool Background_GetTileSetInfo(int32_t index, TileSetInfo* out);

// Plugs the reader into the chunk pass; inline so that the renderer's
// library needs nothing of the loader's.
inline void Background_Register()
{
    Chunk_RegisterStage(ChunkStage::Reset, Background_FreeAll);
    Chunk_RegisterHandler("BGND", ChunkPass::Process, Background_LoadChunk);
}
