#include "engine/graphics/glyph_cache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "engine/core/console.h"
#include "engine/graphics/camera_view.h"
#include "engine/graphics/font.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/texture_table.h"
#include "engine/graphics/vertex_batch.h"

namespace {

constexpr uint32_t kClearTexel = 0x00FFFFFFu; // white, fully transparent
constexpr int32_t kSpacing = 2;

uint64_t g_cacheFlushes = 0;

// Coverage 0..255 of column x of a bitmap row.
uint32_t Coverage(const FT_Bitmap& bitmap, const uint8_t* row, uint32_t x)
{
    switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_MONO: return ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 255u : 0u;
    case FT_PIXEL_MODE_GRAY2: return ((row[x >> 2] >> (6 - 2 * (x & 3))) & 3) * 255u / 3u;
    case FT_PIXEL_MODE_GRAY4: return ((row[x >> 1] >> (4 - 4 * (x & 1))) & 15) * 255u / 15u;
    default: return row[x]; // 8-bit gray and LCD
    }
}

} // namespace

int32_t GlyphCache::Init(int32_t width, int32_t height, FT_FaceRec_* face, int32_t wanted)
{
    m_face = face;
    m_cellWidth = int32_t((face->size->metrics.max_advance + 63) >> 6);
    m_cellHeight = int32_t((face->size->metrics.height + 63) >> 6);
    const int32_t slot = Texture_AddBlank(width, height, false);
    m_texture = Texture_GetRecord(slot);
    if (!m_texture || !m_texture->pixels) {
        if (slot >= 0) Texture_FreeSlot(slot);
        return -1;
    }
    // The texture may be smaller than asked (the device's largest size).
    m_width = std::min(width, m_texture->width);
    m_height = std::min(height, m_texture->height);
    const int64_t rows = m_cellHeight > 0 ? (m_height - 4) / (m_cellHeight + kSpacing) : 0;
    const int64_t columns = m_cellWidth > 0 ? (m_width - 4) / (m_cellWidth + kSpacing) : 0;
    const int64_t capacity = rows > 0 && columns > 0 ? rows * columns : 0;
    if (capacity <= 0) {
        Texture_FreeSlot(slot);
        m_texture = nullptr;
        return -1;
    }
    std::fill(m_texture->pixels, m_texture->pixels + size_t(m_texture->width) * size_t(m_texture->height),
              kClearTexel);
    const int32_t count = int32_t(std::max<int64_t>(1, std::min<int64_t>(wanted, capacity)));
    int32_t x = kSpacing, y = kSpacing;
    for (int32_t i = 0; i < count; ++i) {
        auto cell = std::make_unique<GlyphCacheCell>();
        cell->x = x;
        cell->y = y;
        cell->previous = m_tail;
        if (m_tail) m_tail->next = cell.get();
        else m_head = cell.get();
        m_tail = cell.get();
        m_cells.push_back(std::move(cell));
        x += m_cellWidth + kSpacing;
        if (m_width - m_cellWidth < x) {
            x = kSpacing;
            y += m_cellHeight + kSpacing;
        }
    }
    Texture_UpdateRect(m_texture, 0, 0, m_width, m_height);
    return slot;
}

void GlyphCache::MoveToHead(GlyphCacheCell* cell)
{
    if (cell == m_head) return;
    cell->previous->next = cell->next;
    if (cell->next) cell->next->previous = cell->previous;
    else m_tail = cell->previous;
    cell->previous = nullptr;
    cell->next = m_head;
    m_head->previous = cell;
    m_head = cell;
}

void GlyphCache::ClearCell(const GlyphCacheCell& cell)
{
    for (int32_t row = 0; row < m_cellHeight; ++row) {
        uint32_t* texel = m_texture->pixels + size_t(cell.y + row) * size_t(m_texture->width) + size_t(cell.x);
        std::fill(texel, texel + m_cellWidth, kClearTexel);
    }
}

GlyphCacheCell* GlyphCache::RenderGlyph(FontGlyph* glyph, uint32_t glyphIndex, int64_t frame, bool antialias)
{
    if (!m_tail) return nullptr;
    GlyphCacheCell* cell = m_tail;
    MoveToHead(cell);
    if (cell->glyph) {
        // Quads queued this frame may sample the cell: draw them first.
        if (cell->stamp == frame) {
            GR_Batch_Flush();
            ++g_cacheFlushes;
        }
        cell->glyph->x = cell->glyph->y = -1;
    }
    cell->glyph = glyph;
    glyph->x = int16_t(cell->x);
    glyph->y = int16_t(cell->y);
    ClearCell(*cell);

    const bool rendered = FT_Load_Glyph(m_face, glyphIndex, FT_LOAD_DEFAULT) == 0 &&
                          FT_Render_Glyph(m_face->glyph, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0;
    if (rendered) {
        const FT_GlyphSlot slot = m_face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int32_t first = std::max<int32_t>(
            0, int32_t((m_face->size->metrics.ascender - slot->metrics.horiBearingY + 63) >> 6));
        const uint32_t stride = uint32_t(bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch);
        const uint32_t rows = std::min<uint32_t>(bitmap.rows, uint32_t(std::max(0, m_cellHeight - first)));
        const uint32_t columns = std::min<uint32_t>(bitmap.width, uint32_t(m_cellWidth));
        for (uint32_t r = 0; r < rows; ++r) {
            // A negative pitch stores the bottom row first.
            const uint32_t stored = bitmap.pitch < 0 ? bitmap.rows - 1 - r : r;
            const uint8_t* source = bitmap.buffer + size_t(stored) * stride;
            uint32_t* texel = m_texture->pixels + size_t(cell->y + first + int32_t(r)) * size_t(m_texture->width) +
                              size_t(cell->x);
            for (uint32_t c = 0; c < columns; ++c) texel[c] = kClearTexel | Coverage(bitmap, source, c) << 24;
        }
    }
    Texture_UpdateRect(m_texture, cell->x, cell->y, m_cellWidth, m_cellHeight);
    return cell;
}

FontFileData::~FontFileData()
{
    if (face) FT_Done_Face(face);
}

void FontFileData::Touch(CFontDK* font, int32_t index, FontGlyph* glyph)
{
    const int64_t frame = CameraView_FrameStamp();
    if (glyph->x == -1 && glyph->y == -1 && size_t(index) < cells.size()) {
        cells[size_t(index)] = cache.RenderGlyph(glyph, glyphIndices[size_t(index)], frame, font->antialias != 0);
    }
    if (size_t(index) < cells.size() && cells[size_t(index)]) cells[size_t(index)]->stamp = frame;
}

#ifdef ENGINE_TESTING_HOOKS
uint64_t Font_TestCacheFlushes() { return g_cacheFlushes; }
#endif
