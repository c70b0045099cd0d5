// The glyph cache of fonts made from font files: one W x H texture of equal
// cells (2-texel spacing) in a least-recently-used list. A glyph is
// rasterised with FreeType into the tail cell when first needed; reusing a
// cell that quads of this frame already sample flushes the batch first (the
// frame clock is the camera view cache's). Bitmaps are clipped to their cell,
// so nothing is written outside the texture. The font owns its FontFileData
// (file bytes, FreeType face, cache, cells); the texture slot is the font's.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CFontDK;
struct FontGlyph;
struct FT_FaceRec_;
struct CTexture;

struct GlyphCacheCell {
    GlyphCacheCell* next = nullptr;
    GlyphCacheCell* previous = nullptr;
    FontGlyph* glyph = nullptr; // null: free
    int32_t x = 0, y = 0;       // top-left in the texture
    int64_t stamp = -1;         // frame of the last use
};

class GlyphCache {
public:
    // Lays out min(wanted, capacity) cells (at least 1) over a new blank
    // slot cleared to transparent white. -1 when no cell fits or the
    // texture cannot be made; else the slot.
    int32_t Init(int32_t width, int32_t height, FT_FaceRec_* face, int32_t wanted);
    // Takes the least recently used cell for glyph (FreeType glyph index
    // glyphIndex), renders it there and uploads the cell.
    GlyphCacheCell* RenderGlyph(FontGlyph* glyph, uint32_t glyphIndex, int64_t frame, bool antialias);
    int32_t CellCount() const { return int32_t(m_cells.size()); }
    int32_t CellWidth() const { return m_cellWidth; }
    int32_t CellHeight() const { return m_cellHeight; }

private:
    void MoveToHead(GlyphCacheCell* cell);
    void ClearCell(const GlyphCacheCell& cell);

    std::vector<std::unique_ptr<GlyphCacheCell>> m_cells;
    GlyphCacheCell* m_head = nullptr;
    GlyphCacheCell* m_tail = nullptr;
    CTexture* m_texture = nullptr;
    FT_FaceRec_* m_face = nullptr;
    int32_t m_cellWidth = 0, m_cellHeight = 0;
    int32_t m_width = 0, m_height = 0; // the laid-out area, within the texture
};

// What a font made from a font file keeps for its life.
struct FontFileData {
    ~FontFileData();
    std::vector<uint8_t> bytes; // FreeType reads the face from them
    FT_FaceRec_* face = nullptr;
    GlyphCache cache;
    std::vector<GlyphCacheCell*> cells;  // per glyph-table entry, null until cached
    std::vector<uint32_t> glyphIndices;  // per glyph-table entry, the face's glyph index
    // A looked-up glyph: rendered into the cache when not in it, and its
    // cell stamped with the current frame.
    void Touch(CFontDK* font, int32_t index, FontGlyph* glyph);
};

// FreeType's library, started by Font_Init ("Error while initialising
// FreeType %d\n" on failure) and kept for the process.
void FontLibrary_Start();
